// SPDX-License-Identifier: GPL-3.0-or-later
// The program archive as the window shows it: the versions of one zone, or what a search over the
// whole archive found, newest first; the text of the version selected; and the ways to bring a
// version back or compare it. What the window itself does with a version (compare it with the text
// area or the cassette, put it in the text area) it is asked through HistoryActions.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/program_archive.h"
#include "codec/zone_decoder.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace zmu {

// One version and its program's lines (Windows-1251), as a zone read shows them.
struct ArchivedProgram {
    archive::ZoneVersion version;
    std::vector<std::string> lines;
};

struct HistoryActions {
    std::function<void(const ArchivedProgram&)> compareWithText;
    std::function<void(const ArchivedProgram&)> compareWithCassette;
    std::function<void(const ArchivedProgram&)> openInEditor;
};

class HistoryDialog final : public QDialog {
    Q_OBJECT

  public:
    // archive: nullptr when the window records nothing. Texts in Russian when russian.
    HistoryDialog(std::shared_ptr<const archive::ProgramArchive> archive, int zone, DecodeView view,
                  bool russian, HistoryActions actions, QWidget* parent);

    // Lists what the archive holds for text (name or program), or the zone's versions for an
    // empty text.
    void search(const QString& text);

    QLineEdit* searchField = nullptr;        // "historySearch"
    QPushButton* searchButton = nullptr;     // "historySearchButton"
    QLabel* heading = nullptr;               // "historyHeading"
    QTreeWidget* versions = nullptr;         // "historyVersions": one row a version
    QPlainTextEdit* programText = nullptr;   // "historyText"
    QPushButton* compareText = nullptr;      // "historyCompareText"
    QPushButton* compareCassette = nullptr;  // "historyCompareCassette"
    QPushButton* compareVersions = nullptr;  // "historyCompareVersions": the two selected
    QPushButton* openInEditor = nullptr;     // "historyOpen"

    // The programs of the rows selected, in the list's order (those whose image is missing left
    // out).
    std::vector<ArchivedProgram> selectedPrograms() const;

  private:
    QString inLanguage(const char* english, const char* russian) const;
    // Keeps the rows the list shows; the heading's note when there were more.
    QString cutToShown(std::vector<archive::ZoneVersion>& found) const;
    void showVersions(const std::vector<archive::ZoneVersion>& found, const QString& what);
    void showSelection();
    void compareSelectedVersions();
    // The program of a version, or nullopt when the archive lacks its image.
    std::optional<ArchivedProgram> programOf(const archive::ZoneVersion& version) const;
    QString describe(const archive::ZoneVersion& version) const;

    std::shared_ptr<const archive::ProgramArchive> archive_;
    int zone_;
    DecodeView view_;
    bool russian_;
    HistoryActions actions_;
    std::vector<archive::ZoneVersion> shown_;
};

}  // namespace zmu
