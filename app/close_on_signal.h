// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the program on SIGTERM, SIGINT or SIGHUP (on Windows: a console's Ctrl+C, its closing,
// the end of the session) without the operator: the window's questions are not asked, a running
// command ends first, the unsaved text is kept in the recovery file and the image's lock is
// released as the process exits.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "app/dialogs.h"

namespace zmu {

class CloseOnSignal final : public QObject {
    Q_OBJECT

  public:
    // While it lives, each of the signals calls end on this object's thread, once the event loop
    // runs (or a box's loop).
    explicit CloseOnSignal(std::function<void()> end, QObject* parent = nullptr);
    ~CloseOnSignal() override;
    CloseOnSignal(const CloseOnSignal&) = delete;
    CloseOnSignal& operator=(const CloseOnSignal&) = delete;

    // What must be done before Windows ends the process is done (the recovery file written): a
    // console handler waiting for it returns.
    void ended();

  private:
    std::function<void()> end_;
};

// The boxes of a program that may be ending: once it is, no box opens (a message goes to standard
// error instead) and every question gets the answer that changes nothing, No or Cancel.
class EndingDialogs final : public Dialogs {
  public:
    explicit EndingDialogs(Dialogs& dialogs) : dialogs_(dialogs) {}

    // From now on nobody answers; the boxes open now are closed as their No or Cancel would.
    void end();
    bool ending() const { return ending_; }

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

  private:
    Dialogs& dialogs_;
    bool ending_ = false;
};

class RecoveryKeeper;
class TForm1;

// What ends the program without its operator (a signal, the end of the session): nobody answers
// from now on, the unsaved text is kept, and the window closes once a running command has ended;
// the program exits when no window is left. Without a window, the event loop ends.
void endWithoutOperator(EndingDialogs& dialogs, TForm1* window, RecoveryKeeper* keeper);

}  // namespace zmu
