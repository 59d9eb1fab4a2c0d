// SPDX-License-Identifier: GPL-3.0-or-later
// The seam for everything modal: file dialogs, message boxes and the name prompt. The window asks
// through it; the program answers with real Qt dialogs and tests answer with scripted replies.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace zmu {

// What a file dialog keeps between runs, as the window sets it up. The dialog reads it and, when
// confirmed, leaves the chosen file in fileName.
struct FileDialogState {
    QString filter;      // "Description (*.EXT)|*.EXT", one pair
    QString fileName;    // preset before, the chosen file after
    QString initialDir;  // the folder shown first
    QString defaultExt;  // ".txt"
    bool overwritePrompt = true;
};

// The note an input box shows under its field for the text typed so far.
using TypedTextNote = std::function<QString(const QString& typed)>;

enum class MessageKind {
    Error,  // error icon, OK
    Plain,  // no icon, OK
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // Each returns false on Cancel, leaving state.fileName as it was.
    virtual bool runOpenDialog(QWidget* parent, FileDialogState& state) = 0;
    virtual bool runSaveDialog(QWidget* parent, FileDialogState& state) = 0;
    // A folder, shown first at state.initialDir; when confirmed, state.fileName is the folder.
    virtual bool runFolderDialog(QWidget* parent, FileDialogState& state) = 0;

    // A modal box with an OK button; texts are shown as plain text.
    virtual void showMessage(QWidget* parent, MessageKind kind, const QString& caption,
                             const QString& text) = 0;
    // The same with a technical part (the system's reason of a failure) kept in the box's details,
    // so that the message itself stays as it is. Without details it is showMessage.
    virtual void showMessageWithDetails(QWidget* parent, MessageKind kind, const QString& caption,
                                        const QString& text, const QString& details) {
        showMessage(parent, kind, caption, details.isEmpty() ? text : text + "\n\n" + details);
    }
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The same with a long part (a list) kept in a scrollable details area, so that the text and
    // the buttons stay on the screen however long the list is.
    virtual bool askYesNoWithDetails(QWidget* parent, const QString& caption, const QString& text,
                                     const QString& details) = 0;
    // An input box with a label saying what to type and one edit field preset with preset
    // (selected in full); OK gives the edited text, Cancel gives nullopt. A note, when given, is
    // shown under the field and follows the text as it is typed.
    virtual std::optional<QString> inputBox(QWidget* parent, const QString& caption,
                                            const QString& label, const QString& preset,
                                            int maxLength, const TypedTextNote& note) = 0;
};

}  // namespace zmu
