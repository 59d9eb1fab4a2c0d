// SPDX-License-Identifier: GPL-3.0-or-later
// One command at a time: what holds the link and the buffers (nothing, a command or a tick of the
// link monitor), the controls a command's device work disables, and what the end of each undoes or
// carries out. A handler's exception ends in an error box, and a close asked for meanwhile happens
// when the work ends.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "app/command_runner.h"

class QPlainTextEdit;
class QTimer;
class QWidget;

namespace zmu {

// What the lifecycle does to the window around its commands.
struct CommandWindow {
    QObject& context;                // the window: the jobs' continuations run on its thread
    CommandReporter& reporter;       // shows the lines and the progress a job reports
    QTimer& monitorTimer;            // does not tick while a command runs
    std::vector<QWidget*> controls;  // disabled while a job runs
    QPlainTextEdit& text;            // read-only while a job runs
    QWidget& home;                   // takes the keyboard focus when a command ends
    std::function<void(const QString& message)> showError;
    std::function<QString()> unknownErrorText;
    // At the end of every command or tick: wasCommand tells which.
    std::function<void(bool wasCommand)> activityEnded;
    // The controls are enabled again: those a state still forbids are disabled anew.
    std::function<void()> controlsUnlocked;
    std::function<void()> close;
};

class CommandLifecycle {
  public:
    explicit CommandLifecycle(CommandWindow window);

    enum class Kind { Idle, Command, Tick };

    // Runs a handler as one command unless a command or a tick runs already. The command ends
    // with the first step (the handler, or a job's continuation) that leaves no job running.
    void runCommand(const std::function<void()>& handler);
    // Runs one tick of the link monitor the same way.
    void runTick(const std::function<void()>& tick);

    // Starts a session operation on the worker and returns at once; then(result) runs on the
    // window's thread when it has ended, as the next step of the command. The command's controls
    // stay disabled from here to the end of the command.
    template <typename Job, typename Then>
    void onWorker(Job job, Then then) {
        runner_.start(std::move(job), std::move(then));
    }

    bool commandRunning() const { return activity_.kind == Kind::Command; }
    // A command or a tick is under way: the buffers and the link are in use.
    bool busy() const { return activity_.kind != Kind::Idle; }
    // True while a command's device work holds the controls disabled.
    bool controlsLocked() const { return activity_.controlsLocked; }
    // The window closes once the running work ends.
    void closeWhenDone() { activity_.closeAsked = true; }

  private:
    // What the running activity's end undoes or carries out. It starts afresh with each activity.
    struct Activity {
        Kind kind = Kind::Idle;
        bool timerWasRunning = false;  // the link monitor's timer starts again at the end
        bool controlsLocked = false;   // a job has disabled the command's controls
        QPointer<QWidget> focusBeforeLock;
        bool closeAsked = false;  // the window closes at the end
    };

    void begin(Kind kind);
    void continueWith(const std::function<void()>& step);
    void end();
    void lockControls();
    void unlockControls();
    void returnFocusHome();

    CommandWindow window_;
    CommandRunner runner_;
    Activity activity_;
};

}  // namespace zmu
