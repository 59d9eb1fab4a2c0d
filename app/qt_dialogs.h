// SPDX-License-Identifier: GPL-3.0-or-later
// The program's dialogs: the file dialogs, Qt's message boxes and input dialog, all text plain.
#pragma once

#include <QString>

#include "app/dialogs.h"

class QFileDialog;

namespace zmu {

class QtDialogs final : public Dialogs {
  public:
    bool runOpenDialog(QWidget* parent, FileDialogState& state) override;
    bool runSaveDialog(QWidget* parent, FileDialogState& state) override;
    bool runFolderDialog(QWidget* parent, FileDialogState& state) override;
    void showMessage(QWidget* parent, MessageKind kind, const QString& caption,
                     const QString& text) override;
    void showMessageWithDetails(QWidget* parent, MessageKind kind, const QString& caption,
                                const QString& text, const QString& details) override;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    bool askYesNoWithDetails(QWidget* parent, const QString& caption, const QString& text,
                             const QString& details) override;
    std::optional<QString> inputBox(QWidget* parent, const QString& caption, const QString& label,
                                    const QString& preset, int maxLength,
                                    const TypedTextNote& note) override;
};

// "Description (*.EXT)|*.EXT" as a Qt name filter. The patterns match both cases of the
// extension, as the platform's own dialogs do: "Description (*.EXT *.ext)".
QString qtNameFilter(const QString& filter);

// Windows' own file dialog on Windows: operators know its places (Desktop, network folders, recent
// places). Elsewhere Qt's own, the same on every desktop. Where the platform has no dialog of its
// own (the offscreen platform of the tests), Qt's own is shown either way.
#ifdef Q_OS_WIN
inline constexpr bool kNativeFileDialog = true;
#else
inline constexpr bool kNativeFileDialog = false;
#endif

// Sets a file dialog up from the window's dialog state. A file typed in the open dialog need not
// exist: the command that gets it reports a missing file itself.
void setUpFileDialog(QFileDialog& dialog, const FileDialogState& state, bool forSaving);

}  // namespace zmu
