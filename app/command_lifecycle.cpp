// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_lifecycle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <utility>

#include "app/command_text.h"

namespace zmu {

CommandLifecycle::CommandLifecycle(CommandWindow window)
    : window_(std::move(window)), runner_(window_.context, window_.reporter) {
    runner_.onJobStarting = [this] {
        lockControls();
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    };
    runner_.onJobEnded = [this](const std::function<void()>& continueCommand) {
        QGuiApplication::restoreOverrideCursor();
        continueWith(continueCommand);
    };
}

void CommandLifecycle::runCommand(const std::function<void()>& handler) {
    if (busy()) {
        return;
    }
    begin(Kind::Command);
    continueWith(handler);
}

void CommandLifecycle::runTick(const std::function<void()>& tick) {
    if (busy()) {
        return;
    }
    begin(Kind::Tick);
    continueWith(tick);
}

void CommandLifecycle::begin(Kind kind) {
    activity_ = Activity{};
    activity_.kind = kind;
    activity_.timerWasRunning = window_.monitorTimer.isActive();
    // No tick while a command or a tick holds the link and the buffers.
    window_.monitorTimer.stop();
}

void CommandLifecycle::continueWith(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        // Messages come from the core, whose text is Windows-1251 (a bad frame number quotes it).
        window_.showError(fromCp1251(error.what()));
    } catch (...) {
        window_.showError(window_.unknownErrorText());
    }
    if (!runner_.jobRunning()) {
        end();
    }
}

void CommandLifecycle::end() {
    const bool wasCommand = activity_.kind == Kind::Command;
    window_.activityEnded(wasCommand);
    unlockControls();
    if (wasCommand) {
        returnFocusHome();
    }
    if (activity_.timerWasRunning) {
        window_.monitorTimer.start();
    }
    const bool closeAsked = activity_.closeAsked;
    activity_ = Activity{};
    if (closeAsked) {
        window_.close();
    }
}

void CommandLifecycle::lockControls() {
    if (activity_.controlsLocked) {
        return;
    }
    activity_.controlsLocked = true;
    activity_.focusBeforeLock = QApplication::focusWidget();
    // Disabled controls drop the clicks and keys that arrive while the command runs. The text
    // area stays scrollable and selectable.
    for (QWidget* control : window_.controls) {
        control->setEnabled(false);
    }
    window_.text.setReadOnly(true);
}

void CommandLifecycle::unlockControls() {
    if (!activity_.controlsLocked) {
        return;
    }
    activity_.controlsLocked = false;
    for (QWidget* control : window_.controls) {
        control->setEnabled(true);
    }
    window_.controlsUnlocked();
    window_.text.setReadOnly(false);
    // Disabling moved the focus on; it goes back where it was unless the command moved it.
    if (activity_.focusBeforeLock && QApplication::focusWidget() != &window_.text) {
        activity_.focusBeforeLock->setFocus();
    }
    activity_.focusBeforeLock.clear();
}

void CommandLifecycle::returnFocusHome() {
    // A command's button keeps no focus, nor does the control disabling moved it to (often Exit,
    // which a stray Space would then press). The text area keeps it: the operator types there, or
    // the command showed its text there.
    QWidget* focus = window_.home.window()->focusWidget();
    const bool inText =
        focus != nullptr && (focus == &window_.text || window_.text.isAncestorOf(focus));
    if (!inText) {
        window_.home.setFocus();
    }
}

}  // namespace zmu
