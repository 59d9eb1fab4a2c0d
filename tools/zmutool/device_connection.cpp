// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/device_connection.h"

#include <chrono>

#include "link/platform_hid_backend.h"
#include "tools/zmutool/archive_choice.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"

namespace zmu::tool {

// Holds the adapter for the length of one command and turns link results into exit statuses and
// messages. The constructor only prepares the controller and keeps any problem for open(), which
// takes the adapter for this program, opens it and checks that what the command needs is there.
// finish() is called last with the command's status; it adds the link's reason and writes the log.
// The destructor then closes the device and gives up the adapter.
int exitCodeFor(LinkStatus status) {
    switch (status) {
        case LinkStatus::Ok:
            return kExitOk;
        case LinkStatus::NoCassette:
            return kExitNoCassette;
        case LinkStatus::WriteError:
            return kExitWriteError;
        // Both end in the status below the switch. There is no default case, so a compiler can
        // warn when a new status is not handled.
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

namespace {

// The program's adapter lent to the adapter lock for one command; the program keeps owning it.
class LentBackend final : public HidBackend {
  public:
    // The locking backend takes ownership of what it wraps, so it is given this forwarder:
    // destroying it leaves the program's adapter alone. The adapter must outlive it, since only a
    // reference is kept.
    explicit LentBackend(HidBackend& owner) : owner_(owner) {}
    HidLibraryBinding load() override { return owner_.load(); }
    bool moduleLoaded() const override { return owner_.moduleLoaded(); }
    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        return owner_.enumerate(vendorId, productId);
    }
    HidHandle open(const std::string& path) override { return owner_.open(path); }
    bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                           std::size_t length) override {
        return owner_.sendFeatureReport(handle, report, length);
    }
    bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) override {
        return owner_.getFeatureReport(handle, report, length);
    }
    void close(HidHandle handle) override { owner_.close(handle); }
    HidError lastError() const override { return owner_.lastError(); }

  private:
    HidBackend& owner_;
};

}  // namespace

DeviceConnection::DeviceConnection(const std::string& holder, Io io, const ParsedArguments& parsed)
    : holder_(holder), linkLogPath_(parsed.value("--link-log")) {
    HidBackend* adapter = nullptr;
    // Two ways to have no adapter: no pointer at all, or a pointer to an empty function.
    if (io.adapter && *io.adapter) {
        // On a null result the text left in setupProblem_ is what open() reports later.
        adapter = (*io.adapter)(setupProblem_);
    } else {
        setupProblem_ = "no adapter can be reached from here";
    }
    if (adapter) {
        // The order matters: the controller is built on *backend_, and the recorder is lent to it
        // as a bare pointer while this object keeps ownership.
        backend_ = std::make_unique<AdapterLockingBackend>(std::make_unique<LentBackend>(*adapter),
                                                           holder);
        controller_ = std::make_unique<CassetteController>(*backend_, clock_);
        archiveRecorder_ = archiveRecorderFor(io);
        controller_->setArchiveRecorder(archiveRecorder_.get());
    }
}

DeviceConnection::~DeviceConnection() {
    if (controller_) {
        // The device is closed before the use is ended; the other way round, another program could
        // take the adapter while this one still had it open.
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
    // The whole command is one use of the adapter: no other program comes in between its steps.
    // An idle window's tick holds it for milliseconds: worth a second's wait.
    inUse_ = backend_->beginUse(std::chrono::seconds(1));
    // inUse_ stays false here, so the destructor does not end a use that never began.
    if (!inUse_) {
        return reportError(io, kExitAdapterInUse, "", "the adapter " + backend_->refusal());
    }
    // The results are checked from the ground up: the library, then the adapter, then the
    // cassette. A status means something only once the first two hold.
    const AdapterOpen opened = controller_->openAdapter();
    if (!opened.libraryLoaded) {
        return reportError(io, kExitNoAdapter, "",
                           std::string("no adapter: the HID library ") + kPlatformHidLibraryName +
                               " cannot be loaded");
    }
    if (!opened.adapterFound) {
        return reportError(io, kExitNoAdapter, "",
                           "no adapter (USB 0483:5711) is plugged in, or it cannot be opened");
    }
    status_ = opened.status;
    // A missing cassette is accepted only from a command that needs just the adapter. With
    // NoCassette, AdapterOnly returns kExitOk while status_ keeps NoCassette; Cassette and Names
    // fall through to the error at the end with kExitNoCassette.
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
    // Having no log to write counts as success, so finish() leaves the exit status as it is.
    if (!linkLogPath_ || !controller_) {
        return true;
    }
    return writeOutputFile(*linkLogPath_,
                           controller_->linkLogText(holder_, kPlatformHidLibraryName), io);
}

int DeviceConnection::finish(Io io, int exitCode) {
    // An extra line after the command's own error; the 0 is not used as a status. After a success,
    // or without a controller, nothing is added.
    if (exitCode != kExitOk && controller_) {
        const std::string reason = controller_->lastLinkReason();
        if (!reason.empty()) {
            reportError(io, 0, "", "the link's reason: " + reason);
        }
    }
    // The log is written after failures too, when it is needed most. A log that cannot be written
    // changes only a success: kExitOk becomes kExitUsageOrFile, while kExitNoCassette stays, so
    // the first cause is not hidden.
    if (!writeLinkLog(io) && exitCode == kExitOk) {
        exitCode = kExitUsageOrFile;
    }
    return exitCode;
}

}  // namespace zmu::tool
