// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Uusb.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "layout/memory_map.h"

namespace zmu {

namespace {

// A read clears one zone's stride of the target first, whatever the count.
constexpr int kZeroedTargetBytes = kZoneBlockStride * kBlockBytes;
// Equals the present bit plus the write-failed bit (0x01 + 0x04). After a commit it therefore ends
// the polling, passes the cassette test and comes out as a write error.
constexpr std::uint8_t kStatusPreset = 5;  // what a failed status receive leaves behind
constexpr std::uint8_t kLowStatusBits = 0x07;
// Present and busy without the write-failed bit, 0x03. The poll goes on only for exactly this
// value of the low three bits: 0x07 ends it as a write error, 0x02 as no cassette.
constexpr std::uint8_t kBusyCommitting = kStatusBitPresent | kStatusBitBusy;

// Low byte first, whatever the host's byte order: 0x1234 is stored as 0x34, then 0x12.
void putLe16(Uusb::Report& report, int offset, std::uint16_t value) {
    report[offset] = static_cast<std::uint8_t>(value & 0xFF);
    report[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t getLe16(const Uusb::Report& report, int offset) {
    return static_cast<std::uint16_t>(report[offset] | (report[offset + 1] << 8));
}

const char* commandName(std::uint16_t command) {
    switch (command) {
        case kCmdLoadChunk:
            return "load chunk";
        case kCmdReturnChunk:
            return "return chunk";
        case kCmdCommitBlock:
            return "commit block";
        case kCmdFetchBlock:
            return "fetch block";
        case kCmdStatus:
            return "status request";
        default:
            return "unknown command";
    }
}

std::string statusByteText(std::uint8_t status) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", status);
    return text;
}

// Both ends are included: 16 blocks from block 25 read "blocks 25 to 40".
std::string blocksText(int firstBlock, int count) {
    return "blocks " + std::to_string(firstBlock) + " to " + std::to_string(firstBlock + count - 1);
}

// Keeps the low 16 bits, the width of the report's parameter field, so the block after 65535 goes
// out as 0.
std::uint16_t blockNumberOnWire(int firstBlock, int b) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(firstBlock + b) & 0xFFFFu);
}

}  // namespace

std::string LinkReason::text() const {
    if (error.empty()) {
        return step;
    }
    return step + " [" + hidErrorText(error) + "]";
}

Uusb::Uusb(HidBackend& backend, LinkClock& clock) : backend_(backend), clock_(clock) {}

// Replaces the reason held before. Code that wants the first of several reasons has to copy it or
// test reason_ before calling this.
void Uusb::fail(std::string step, HidError error) {
    reason_ = {std::move(step), std::move(error)};
}

// Works from lastStatus_, so callers set that first. Success clears the reason, which drops what
// earlier refused interfaces left behind. Since QueryStatus ends here too, a transfer logs its
// status requests as entries of their own before its closing entry.
LinkStatus Uusb::finish(const std::string& operation) {
    if (lastStatus_ == LinkStatus::Ok) {
        reason_ = {};
    }
    if (log_ != nullptr) {
        LinkLogEntry entry;
        entry.at = clock_.now();
        entry.ok = lastStatus_ == LinkStatus::Ok;
        entry.status = statusCode(lastStatus_);
        entry.text = operation;
        if (!reason_.empty()) {
            entry.text += ": " + reason_.step;
            entry.error = reason_.error;
        }
        log_->record(std::move(entry));
    }
    return lastStatus_;
}

void Uusb::setMonitoring(bool monitoring) {
    if (log_ != nullptr) {
        log_->setMonitoring(monitoring);
    }
}

void Uusb::note(const std::string& text, int status) {
    if (log_ != nullptr) {
        LinkLogEntry entry;
        entry.at = clock_.now();
        entry.status = status;
        entry.text = text;
        log_->record(std::move(entry));
    }
}

LinkStatus Uusb::LoadHidLibrary() {
    reason_ = {};
    lastStatus_ = LinkStatus::LinkFailure;
    const HidLibraryBinding binding = backend_.load();
    if (!binding.moduleLoaded || !binding.allBound) {
        // A missing module and a missing entry point give the same status and differ only in the
        // reason. The system's error is also kept in discoveryError_, so that a later QueryStatus
        // with no open device can still name the cause.
        fail(binding.moduleLoaded ? "the HID library lacks an entry point"
                                  : "the HID library cannot be loaded",
             backend_.lastError());
        discoveryError_ = reason_.error;
        return finish("load the HID library");
    }
    lastStatus_ = LinkStatus::Ok;
    return finish("load the HID library");
}

LinkStatus Uusb::FindDevice() {
    reason_ = {};
    lastStatus_ = LinkStatus::LinkFailure;
    // Only the module counts here: a library lacking an entry point still serves for discovery.
    if (!backend_.moduleLoaded()) {
        fail("no HID library to search with", backend_.lastError());
        discoveryError_ = reason_.error;
        return finish("search for the adapter");
    }
    const std::vector<HidDeviceInfo> devices =
        backend_.enumerate(kAdapterVendorId, kAdapterProductId);
    // With no devices the loop below does not run, and both this reason and the LinkFailure set
    // above stand.
    if (devices.empty()) {
        fail("no HID interface with USB 0483:5711 is present", backend_.lastError());
    }
    LinkReason firstRefusal;
    for (const HidDeviceInfo& device : devices) {
        lastStatus_ = OpenHidDevice(device);
        if (lastStatus_ == LinkStatus::Ok) {
            break;
        }
        // Each refused interface overwrites reason_, so the first refusal is set aside here and
        // put back if none of the others opens.
        if (firstRefusal.empty()) {
            firstRefusal = reason_;
        }
    }
    if (lastStatus_ != LinkStatus::Ok) {
        if (!firstRefusal.empty()) {
            reason_ = firstRefusal;  // the first interface that would have been the adapter
        }
        discoveryError_ = reason_.error;
        // A refusal for wrong ids carries no system error. The step then stands in for it, so that
        // QueryStatus still has a cause to give.
        if (discoveryError_.empty()) {
            discoveryError_.text = reason_.step;
        }
    }
    return finish("search for the adapter");
}

LinkStatus Uusb::OpenHidDevice(const HidDeviceInfo& device) {
    lastStatus_ = LinkStatus::LinkFailure;
    // The new interface is opened before the old handle is given up, so a refused attempt leaves
    // the adapter already held in use.
    const HidHandle handle = backend_.open(device.path);
    if (handle == kNoHidHandle) {
        fail("the adapter at " + device.path + " cannot be opened", backend_.lastError());
        return lastStatus_;
    }
    // The open handle has not been stored yet, so it must be closed here or nothing would close it
    // later.
    if (device.vendorId != kAdapterVendorId || device.productId != kAdapterProductId) {
        backend_.close(handle);
        fail("the device at " + device.path + " is not the adapter");
        return lastStatus_;
    }
    // One handle at a time: a handle already held is not leaked by a second opening.
    CloseDevice();
    handle_ = handle;
    device_ = device;
    discoveryError_ = {};
    if (log_ != nullptr) {
        log_->setAdapter(device);
    }
    lastStatus_ = LinkStatus::Ok;
    return lastStatus_;
}

// May be called repeatedly, as the handle is forgotten once closed. reason_ is left alone, so the
// cause of a failure outlives the closing.
void Uusb::CloseDevice() {
    if (handle_ != kNoHidHandle) {
        backend_.close(handle_);
        handle_ = kNoHidHandle;
        device_.reset();
        note("adapter closed");
    }
}

// Sends outgoing_ or fills incoming_, the two buffers all commands share. The callers prepare the
// buffer first and see only success or failure; the reason and the log entry are made here.
bool Uusb::exchange(bool outgoing) {
    // The clock is read only for the log: without one, the exchanges leave the clock alone, and the
    // write poll's bound counts only its own readings.
    const auto start = log_ != nullptr ? clock_.now() : std::chrono::steady_clock::time_point{};
    const bool ok = outgoing
                        ? backend_.sendFeatureReport(handle_, outgoing_.data(), outgoing_.size())
                        : backend_.getFeatureReport(handle_, incoming_.data(), incoming_.size());
    const auto end = log_ != nullptr ? clock_.now() : start;
    // Failed exchanges count as well.
    ++counters_.exchanges;
    HidError error;
    if (!ok) {
        error = backend_.lastError();
        // A reply's failure is described from outgoing_ too, since that still holds the command
        // the reply belongs to.
        const std::uint16_t command = getLe16(outgoing_, kReportCommandOffset);
        std::string step = outgoing ? "sending command " : "receiving the reply to command ";
        step += std::to_string(command) + " (" + commandName(command) + ", parameter " +
                std::to_string(getLe16(outgoing_, kReportParameterOffset)) + ") failed";
        // The error is copied here because the log entry below takes the original.
        fail(std::move(step), error);
    }
    if (log_ != nullptr) {
        LinkLogEntry entry;
        entry.kind = outgoing ? LinkLogEntry::Kind::Send : LinkLogEntry::Kind::Receive;
        entry.at = start;
        entry.took = std::chrono::duration_cast<std::chrono::microseconds>(end - start);
        entry.ok = ok;
        entry.bytes = outgoing ? outgoing_ : incoming_;
        entry.error = std::move(error);
        log_->record(std::move(entry));
    }
    return ok;
}

bool Uusb::send() {
    return exchange(true);
}

bool Uusb::receive() {
    return exchange(false);
}

void Uusb::setCommand(std::uint16_t command) {
    putLe16(outgoing_, kReportCommandOffset, command);
}

void Uusb::setParameter(std::uint16_t parameter) {
    putLe16(outgoing_, kReportParameterOffset, parameter);
}

// Only the command field is set: the parameter and data bytes of the previous command go out again
// with the request. The preset is written between the two exchanges, so that a failed receive does
// not leave an older answer in place.
bool Uusb::requestStatus() {
    setCommand(kCmdStatus);
    if (!send()) {
        return false;
    }
    incoming_[kReportStatusOffset] = kStatusPreset;
    return receive();
}

LinkStatus Uusb::QueryStatus() {
    reason_ = {};
    lastStatus_ = LinkStatus::NoDevice;
    if (handle_ == kNoHidHandle) {
        // discoveryError_ says why the last search opened nothing. A successful opening clears it,
        // so after a plain close no system error is added.
        fail("no adapter is open", discoveryError_);
        return finish("status request");
    }
    lastStatus_ = LinkStatus::LinkFailure;
    if (!requestStatus()) {
        return finish("status request");
    }
    const std::uint8_t status = incoming_[kReportStatusOffset];
    // Only the present bit decides here: 0x05 is Ok despite its write-failed bit, and 0x02 is
    // NoCassette.
    lastStatus_ = (status & kStatusBitPresent) ? LinkStatus::Ok : LinkStatus::NoCassette;
    if (lastStatus_ == LinkStatus::NoCassette) {
        fail("the adapter's status byte " + statusByteText(status) + " says no cassette");
    }
    return finish("status request");
}

// Runs the block loop for both directions and leaves the outcome in lastStatus_, from which the
// caller's finish makes the log entry. If the opening query fails, its status and reason stand and
// no block is moved.
LinkStatus Uusb::transfer(int firstBlock, int count, const BlockProgress& progress,
                          const std::function<LinkStatus(std::uint16_t block, int b)>& moveBlock,
                          const std::function<void()>& afterOpeningQuery) {
    if (QueryStatus() == LinkStatus::Ok) {
        lastStatus_ = LinkStatus::LinkFailure;
        // Runs only once the cassette has answered as present. ReadBlocks clears its target here,
        // so a read refused by the opening query leaves the target untouched.
        afterOpeningQuery();
        int b = 0;
        while (b < count) {
            const LinkStatus outcome = moveBlock(blockNumberOnWire(firstBlock, b), b);
            if (outcome != LinkStatus::Ok) {
                lastStatus_ = outcome;
                break;
            }
            // Counted only after the block succeeded. If block 3 of 16 (counting from 0) fails,
            // progress was last told 3 and b stays below count.
            ++b;
            if (progress) {
                progress(b);
            }
        }
        // Also true for a count of 0, which ends as Ok after the opening query alone.
        if (b == count) {
            lastStatus_ = LinkStatus::Ok;
        }
    }
    // Reached on every outcome, including a failed opening query.
    clock_.pause(kPauseAfterTransfer);
    return lastStatus_;
}

LinkStatus Uusb::WriteBlocks(int firstBlock, int count, const std::uint8_t* source,
                             const BlockProgress& progress) {
    // The returned status is not needed, as finish reads the same value from lastStatus_. No
    // closing query is made either: writeOneBlock ends each block on a status answer of its own.
    transfer(
        firstBlock, count, progress,
        [&](std::uint16_t block, int b) {
            return writeOneBlock(block, source + static_cast<std::size_t>(b) * kBlockBytes);
        },
        [] {});
    return finish("write " + blocksText(firstBlock, count));
}

LinkStatus Uusb::writeOneBlock(std::uint16_t block, const std::uint8_t* bytes) {
    // Loads the block in 8 chunks of 32 bytes with the chunk index as parameter; the block number
    // is sent only with the commit.
    for (int k = 0; k < kChunksPerBlock; ++k) {
        std::memcpy(outgoing_.data() + kReportDataOffset, bytes + k * kChunkBytes, kChunkBytes);
        setCommand(kCmdLoadChunk);
        setParameter(static_cast<std::uint16_t>(k));
        if (!send()) {
            return LinkStatus::LinkFailure;  // a block not wholly loaded is never committed
        }
    }
    setCommand(kCmdCommitBlock);
    setParameter(block);
    if (!send()) {
        return LinkStatus::LinkFailure;
    }
    // The time limit runs from here, after the commit was sent, so loading the chunks does not
    // count against it.
    const auto committedAt = clock_.now();
    // The request is written out instead of calling requestStatus, which returns false for either
    // failure. Here a failed send is a LinkFailure, while a failed receive goes on to be judged by
    // the preset.
    for (;;) {
        setCommand(kCmdStatus);
        if (!send()) {
            // Nothing has confirmed the commit, and an older status byte must not vouch for it.
            return LinkStatus::LinkFailure;
        }
        incoming_[kReportStatusOffset] = kStatusPreset;
        if (!receive()) {
            break;  // the preset left in place reads as a failed commit
        }
        if ((incoming_[kReportStatusOffset] & kLowStatusBits) != kBusyCommitting) {
            break;
        }
        ++counters_.busyPolls;
        // Tested only after a busy answer, so an answer that is no longer busy is accepted however
        // late it arrives. There is no pause between polls; the exchanges alone set their pace.
        if (clock_.now() - committedAt >= kWritePollLimit) {
            fail("the adapter stayed busy committing block " + std::to_string(block) + " for " +
                 std::to_string(kWritePollLimit.count()) + " ms");
            return LinkStatus::WriteError;  // the block was never confirmed written
        }
    }
    const std::uint8_t status = incoming_[kReportStatusOffset];
    // Tested before the write-failed bit, so 0x04 is reported as a missing cassette and not as a
    // failed write.
    if ((status & kStatusBitPresent) == 0) {
        fail("after committing block " + std::to_string(block) + " the status byte " +
             statusByteText(status) + " says no cassette");
        return LinkStatus::NoCassette;
    }
    if (status & kStatusBitWriteFailed) {
        // The opening query cleared the reason, so one present at this point comes from the failed
        // receive above. It is kept because the status byte is then only the preset.
        if (reason_.empty()) {  // else the failed status receive says why
            fail("after committing block " + std::to_string(block) + " the status byte " +
                 statusByteText(status) + " says the write failed");
        }
        return LinkStatus::WriteError;
    }
    return LinkStatus::Ok;
}

LinkStatus Uusb::ReadBlocks(int firstBlock, int count, std::uint8_t* target,
                            const BlockProgress& progress) {
    // The fetches say nothing of the cassette: a last status request (two exchanges more per
    // transfer) tells whether it was still there when the last block was read.
    const auto readThenConfirm = [&](std::uint16_t block, int b) {
        const LinkStatus read =
            readOneBlock(block, target + static_cast<std::size_t>(b) * kBlockBytes);
        // Goes on to the closing query only when the last block was read well. With 16 blocks that
        // is b = 15, and progress hears of this block only once the cassette is confirmed.
        if (read != LinkStatus::Ok || b + 1 < count) {
            return read;
        }
        return QueryStatus();
    };
    // Clears 6400 bytes even for a shorter read: 16 blocks fill the first 4096 bytes and leave
    // 2304 zeros behind them. After a failure midway, the chunks already copied stay in the
    // target.
    transfer(firstBlock, count, progress, readThenConfirm,
             [&] { std::memset(target, 0, kZeroedTargetBytes); });
    return finish("read " + blocksText(firstBlock, count));
}

// One fetch command names the block, then 8 return commands bring it over in chunks of 32 bytes.
// No status byte is looked at here, so Ok means only that the exchanges worked.
LinkStatus Uusb::readOneBlock(std::uint16_t block, std::uint8_t* bytes) {
    setCommand(kCmdFetchBlock);
    setParameter(block);
    if (!send()) {
        return LinkStatus::LinkFailure;
    }
    for (int k = 0; k < kChunksPerBlock; ++k) {
        setCommand(kCmdReturnChunk);
        setParameter(static_cast<std::uint16_t>(k));
        // A failed send skips the receive, so the reason kept is that of the send.
        if (!send() || !receive()) {
            return LinkStatus::LinkFailure;
        }
        std::memcpy(bytes + k * kChunkBytes, incoming_.data() + kReportDataOffset, kChunkBytes);
    }
    return LinkStatus::Ok;
}

}  // namespace zmu
