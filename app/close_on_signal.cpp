// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/close_on_signal.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#endif

#include <utility>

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

CloseOnSignal::CloseOnSignal(std::function<void()> close, QObject* parent)
    : QObject(parent), close_(std::move(close)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalPipe) != 0) {
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return;  // the signals keep their default action: the program still ends
    }
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(gSignalPipe[1], bytes, sizeof bytes) > 0) {
        }
        close_();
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

#else

CloseOnSignal::CloseOnSignal(std::function<void()> close, QObject* parent)
    : QObject(parent), close_(std::move(close)) {}

CloseOnSignal::~CloseOnSignal() = default;

#endif

}  // namespace zmu
