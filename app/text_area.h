// SPDX-License-Identifier: GPL-3.0-or-later
// The text area as the program sees it: Windows-1251 lines in and out, and whether the operator
// typed edits that no zone or file holds yet. The program's own changes are never the operator's.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace zmu {

class TextArea {
  public:
    // Follows the edits typed into edit for as long as it lives.
    // changed hears each change of whether the text holds unsaved edits.
    TextArea(QPlainTextEdit& edit, std::function<void(bool unsaved)> changed);

    // Its lines (a final line end starts no other line), and its whole text with CR LF.
    std::vector<std::string> lines() const;
    std::string text() const;
    // The program's changes: each leaves no unsaved edits behind, except an append.
    void setText(const std::string& cp1251Text);
    void appendLines(const std::vector<std::string>& cp1251Lines);
    void clear();

    bool hasUnsavedEdits() const { return unsavedEdits_; }
    // What the text area holds is in a zone or a file now.
    void markSaved() { setUnsavedEdits(false); }
    // What the program put there is in no zone or file yet (a program brought back from the
    // archive): leaving it asks first, as for text the operator typed.
    void markUnsaved() { setUnsavedEdits(true); }

  private:
    void setUnsavedEdits(bool unsaved);

    QPlainTextEdit& edit_;
    std::function<void(bool unsaved)> changed_;
    bool unsavedEdits_ = false;
    int changesByProgram_ = 0;
};

}  // namespace zmu
