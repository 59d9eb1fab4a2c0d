// SPDX-License-Identifier: GPL-3.0-or-later
// Two program texts compared: side by side with the differing lines highlighted, or as one
// unified diff.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QStackedWidget;

namespace zmu {

// The texts of the view in the window's language.
struct ProgramDiffCaptions {
    QString title;
    QString firstName;   // what the first text is ("image", a file's name)
    QString secondName;  // and the second ("cassette", "text area")
    QString unified;     // the check box that switches to the unified diff
};

class ProgramDiffView final : public QDialog {
    Q_OBJECT

  public:
    // Lines are Windows-1251 bytes, as the decoder writes them and the text area holds them.
    ProgramDiffView(const ProgramDiffCaptions& captions, const std::vector<std::string>& first,
                    const std::vector<std::string>& second, QWidget* parent);

    QPlainTextEdit* firstText = nullptr;    // "diffFirst"
    QPlainTextEdit* secondText = nullptr;   // "diffSecond"
    QPlainTextEdit* unifiedText = nullptr;  // "diffUnified"
    QCheckBox* unifiedView = nullptr;       // "diffUnifiedView"

    // The rows, counted from 0, that the side-by-side view highlights.
    const std::vector<int>& highlightedRows() const { return highlightedRows_; }

  private:
    QStackedWidget* views_ = nullptr;
    std::vector<int> highlightedRows_;
};

}  // namespace zmu
