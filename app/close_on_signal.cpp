// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/close_on_signal.h"

#include "app/Uglob.h"
#include "app/recovery_file.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <iostream>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#include <QMetaObject>
#include <QPointer>
#else
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#endif

namespace zmu {

#ifndef _WIN32

namespace {

constexpr std::array kClosingSignals = {SIGTERM, SIGINT, SIGHUP};

// The write end is all a signal handler may touch: it only writes a byte, which the event loop
// reads through a notifier on the other end (the usual self-pipe).
int gSignalPipe[2] = {-1, -1};

extern "C" void writeSignalByte(int signalNumber) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[0], &byte, 1);
    errno = savedErrno;
}

}  // namespace

CloseOnSignal::CloseOnSignal(std::function<void()> end, QObject* parent)
    : QObject(parent), end_(std::move(end)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalPipe) != 0) {
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return;  // the signals keep their default action: the program still ends
    }
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(gSignalPipe[1], bytes, sizeof bytes) > 0) {
        }
        end_();
    });
    struct sigaction action = {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kClosingSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

CloseOnSignal::~CloseOnSignal() {
    if (gSignalPipe[0] < 0) {
        return;
    }
    for (const int signalNumber : kClosingSignals) {
        std::signal(signalNumber, SIG_DFL);
    }
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

void CloseOnSignal::ended() {}

#else

namespace {

// The console's handler runs on a thread of its own: it hands the end to the window's thread and,
// for the events after which Windows ends the process, waits until the recovery file is written.
QPointer<CloseOnSignal> gReceiver;
std::function<void()>* gEnd = nullptr;
HANDLE gEnded = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (!gReceiver || gEnd == nullptr) {
        return FALSE;
    }
    QMetaObject::invokeMethod(
        gReceiver, [] { (*gEnd)(); }, Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows gives a handler about five seconds before it ends the process.
        WaitForSingleObject(gEnded, 4500);
    }
    return TRUE;
}

}  // namespace

CloseOnSignal::CloseOnSignal(std::function<void()> end, QObject* parent)
    : QObject(parent), end_(std::move(end)) {
    gReceiver = this;
    gEnd = &end_;
    gEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

CloseOnSignal::~CloseOnSignal() {
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    gEnd = nullptr;
    if (gEnded != nullptr) {
        SetEvent(gEnded);  // a handler still waiting returns
    }
}

void CloseOnSignal::ended() {
    if (gEnded != nullptr) {
        SetEvent(gEnded);
    }
}

#endif

void endWithoutOperator(EndingDialogs& dialogs, TForm1* window, RecoveryKeeper* keeper) {
    dialogs.end();
    if (keeper != nullptr) {
        keeper->keepNow();
    }
    if (window != nullptr) {
        window->endWithoutQuestions();
    } else {
        QCoreApplication::exit(0);
    }
}

void EndingDialogs::end() {
    ending_ = true;
    // Each box closed returns from its own loop once this returns; a bound, since a box that
    // refused to close would otherwise be met again and again.
    for (int boxes = 0; boxes < 16; ++boxes) {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            break;
        }
        if (auto* dialog = qobject_cast<QDialog*>(box)) {
            dialog->reject();
        } else {
            box->close();
        }
    }
}

bool EndingDialogs::runOpenDialog(QWidget* parent, FileDialogState& state) {
    return !ending_ && dialogs_.runOpenDialog(parent, state);
}

bool EndingDialogs::runSaveDialog(QWidget* parent, FileDialogState& state) {
    return !ending_ && dialogs_.runSaveDialog(parent, state);
}

bool EndingDialogs::runFolderDialog(QWidget* parent, FileDialogState& state) {
    return !ending_ && dialogs_.runFolderDialog(parent, state);
}

void EndingDialogs::showMessage(QWidget* parent, MessageKind kind, const QString& caption,
                                const QString& text) {
    if (ending_) {
        std::cerr << text.toLocal8Bit().constData() << '\n';
        return;
    }
    dialogs_.showMessage(parent, kind, caption, text);
}

void EndingDialogs::showMessageWithDetails(QWidget* parent, MessageKind kind,
                                           const QString& caption, const QString& text,
                                           const QString& details) {
    if (ending_) {
        std::cerr << text.toLocal8Bit().constData() << '\n';
        return;
    }
    dialogs_.showMessageWithDetails(parent, kind, caption, text, details);
}

bool EndingDialogs::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
    return !ending_ && dialogs_.askYesNo(parent, caption, text);
}

bool EndingDialogs::askYesNoWithDetails(QWidget* parent, const QString& caption,
                                        const QString& text, const QString& details) {
    return !ending_ && dialogs_.askYesNoWithDetails(parent, caption, text, details);
}

std::optional<QString> EndingDialogs::inputBox(QWidget* parent, const QString& caption,
                                               const QString& label, const QString& preset,
                                               int maxLength, const TypedTextNote& note) {
    if (ending_) {
        return std::nullopt;
    }
    return dialogs_.inputBox(parent, caption, label, preset, maxLength, note);
}

}  // namespace zmu
