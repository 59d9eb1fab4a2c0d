// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/device_connection.h"

#include <chrono>

#include "link/platform_hid_backend.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"

namespace zmu::tool {

int exitCodeFor(LinkStatus status) {
    switch (status) {
        case LinkStatus::Ok:
            return kExitOk;
        case LinkStatus::NoCassette:
            return kExitNoCassette;
        case LinkStatus::WriteError:
            return kExitWriteError;
        case LinkStatus::NoDevice:
        case LinkStatus::LinkFailure:
            break;
    }
    return kExitLinkFailure;
}

std::string linkStatusText(LinkStatus status) {
    const std::string code = " (status " + std::to_string(statusCode(status)) + ")";
    switch (status) {
        case LinkStatus::Ok:
            return "done" + code;
        case LinkStatus::NoCassette:
            return "no cassette is in the adapter" + code;
        case LinkStatus::WriteError:
            return "the cassette did not take a block (a write error)" + code;
        case LinkStatus::NoDevice:
            return "the adapter was lost" + code;
        case LinkStatus::LinkFailure:
            break;
    }
    return "the link to the adapter failed" + code;
}

DeviceConnection::DeviceConnection(const std::string& holder, const ParsedArguments& parsed)
    : DeviceConnection(holder) {
    linkLogPath_ = parsed.value("--link-log");
}

DeviceConnection::DeviceConnection(const std::string& holder) : holder_(holder) {
    std::unique_ptr<HidBackend> inner;
    if (std::optional<std::unique_ptr<EmulatedAdapter>> emulated =
            EmulatedAdapter::fromEnvironment(setupProblem_)) {
        emulated_ = std::move(*emulated);
        if (emulated_) {
            inner = emulated_->takeBackend();
        }
    } else {
        inner = makePlatformHidBackend();
    }
    if (inner) {
        backend_ = std::make_unique<AdapterLockingBackend>(std::move(inner), holder);
        controller_ = std::make_unique<CassetteController>(*backend_, clock_);
    }
}

DeviceConnection::~DeviceConnection() {
    if (controller_) {
        controller_->session().CloseDevice();
    }
    if (inUse_) {
        backend_->endUse();
    }
}

int DeviceConnection::open(Io io, CassetteNeed need, CommandReporter& reporter) {
    if (!controller_) {
        return reportError(io, kExitUsageOrFile, "", setupProblem_);
    }
    CassetteSession& session = controller_->session();
    if (session.LoadHidLibrary() != LinkStatus::Ok) {
        return reportError(io, kExitNoAdapter, "",
                           std::string("no adapter: the HID library ") + kPlatformHidLibraryName +
                               " cannot be loaded");
    }
    // The whole command is one use of the adapter: no other program comes in between its steps.
    // An idle window's tick holds it for milliseconds: worth a second's wait.
    inUse_ = backend_->beginUse(std::chrono::seconds(1));
    if (!inUse_) {
        return reportError(io, kExitAdapterInUse, "", "the adapter " + backend_->refusal());
    }
    if (session.link().FindDevice() != LinkStatus::Ok) {
        return reportError(io, kExitNoAdapter, "",
                           "no adapter (USB 0483:5711) is plugged in, or it cannot be opened");
    }
    status_ = session.link().QueryStatus();
    if (status_ == LinkStatus::Ok ||
        (status_ == LinkStatus::NoCassette && need == CassetteNeed::AdapterOnly)) {
        if (need == CassetteNeed::Names) {
            status_ = controller_->readCatalog(reporter).status;
            if (status_ != LinkStatus::Ok) {
                return reportError(io, exitCodeFor(status_), "",
                                   "the catalog cannot be read: " + linkStatusText(status_));
            }
        }
        return kExitOk;
    }
    return reportError(io, exitCodeFor(status_), "", linkStatusText(status_));
}

bool DeviceConnection::writeLinkLog(Io io) {
    if (!linkLogPath_ || !controller_) {
        return true;
    }
    return writeOutputFile(*linkLogPath_,
                           controller_->linkLogText(holder_, kPlatformHidLibraryName), io);
}

int DeviceConnection::finish(Io io, int exitCode) {
    if (exitCode != kExitOk && controller_) {
        const std::string reason = controller_->lastLinkReason();
        if (!reason.empty()) {
            reportError(io, 0, "", "the link's reason: " + reason);
        }
    }
    if (!writeLinkLog(io) && exitCode == kExitOk) {
        exitCode = kExitUsageOrFile;
    }
    std::string problem;
    if (emulated_ && !emulated_->keepChanges(problem)) {
        reportError(io, kExitUsageOrFile, "", problem);
        return exitCode == kExitOk ? kExitUsageOrFile : exitCode;
    }
    return exitCode;
}

}  // namespace zmu::tool
