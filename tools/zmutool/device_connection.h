// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter as a device command reaches it: the one the program was given (the platform's, or
// the emulator), behind the adapter lock, with the window's cassette controller on it. What the
// link's statuses mean to a script is here too.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "link/clock.h"
#include "link/status.h"
#include "session/adapter_locking_backend.h"
#include "session/cassette_controller.h"
#include "tools/zmutool/arguments.h"
#include "tools/zmutool/io.h"

namespace zmu::tool {

// The exit status for a link status that stopped a device command (kExitOk for Ok).
int exitCodeFor(LinkStatus status);
// What the status means, as the end of a sentence: "no cassette is in the adapter (status 240)".
std::string linkStatusText(LinkStatus status);

enum class CassetteNeed {
    AdapterOnly,  // the adapter is enough (status)
    Cassette,     // a cassette must be in it
    Names,        // and its catalog is read, as the window reads it when the cassette appears
};

class DeviceConnection {
  public:
    // holder names the command in the adapter lock ("zmutool device save"); the adapter is io's.
    // --link-log FILE in parsed has the link log written to FILE when the command ends.
    DeviceConnection(const std::string& holder, Io io, const ParsedArguments& parsed);
    ~DeviceConnection();
    DeviceConnection(const DeviceConnection&) = delete;
    DeviceConnection& operator=(const DeviceConnection&) = delete;

    // Opens the adapter and checks for what the command needs: kExitOk, or the exit status after
    // an error line. The status of the link is in linkStatus() afterwards.
    int open(Io io, CassetteNeed need, CommandReporter& reporter);
    // Whether the program has an adapter to reach at all; when not, open() says why.
    bool hasAdapter() const { return controller_ != nullptr; }
    LinkStatus linkStatus() const { return status_; }
    CassetteController& controller() { return *controller_; }

    // The command's exit status: a command that failed on the link has the system's reason said
    // after its error line, and the link log is written when it was asked for.
    int finish(Io io, int exitCode);

  private:
    // Writes the link log to the file asked for: false after an error line.
    bool writeLinkLog(Io io);

    std::string holder_;
    std::optional<std::string> linkLogPath_;
    std::string setupProblem_;
    std::unique_ptr<AdapterLockingBackend> backend_;
    bool inUse_ = false;  // the adapter lock is held until the command ends
    SteadyLinkClock clock_;
    std::unique_ptr<ArchiveRecorder> archiveRecorder_;  // outlives the controller that uses it
    std::unique_ptr<CassetteController> controller_;
    LinkStatus status_ = LinkStatus::NoDevice;
};

}  // namespace zmu::tool
