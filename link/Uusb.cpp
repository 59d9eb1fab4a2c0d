// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Uusb.h"

#include <cstring>

#include "layout/memory_map.h"

namespace zmu {

namespace {

// A read clears one zone's stride of the target first, whatever the count.
constexpr int kZeroedTargetBytes = kZoneBlockStride * kBlockBytes;
constexpr std::uint8_t kStatusPreset = 5;  // what a failed status receive leaves behind
constexpr std::uint8_t kLowStatusBits = 0x07;
constexpr std::uint8_t kBusyCommitting = kStatusBitPresent | kStatusBitBusy;

void putLe16(Uusb::Report& report, int offset, std::uint16_t value) {
    report[offset] = static_cast<std::uint8_t>(value & 0xFF);
    report[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t blockNumberOnWire(int firstBlock, int b) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(firstBlock + b) & 0xFFFFu);
}

}  // namespace

Uusb::Uusb(HidBackend& backend, LinkClock& clock) : backend_(backend), clock_(clock) {}

LinkStatus Uusb::LoadHidLibrary() {
    lastStatus_ = LinkStatus::LinkFailure;
    const HidLibraryBinding binding = backend_.load();
    if (!binding.moduleLoaded || !binding.allBound) {
        return lastStatus_;
    }
    lastStatus_ = LinkStatus::Ok;
    return lastStatus_;
}

LinkStatus Uusb::FindDevice() {
    lastStatus_ = LinkStatus::LinkFailure;
    // Only the module counts here: a library lacking an entry point still serves for discovery.
    if (!backend_.moduleLoaded()) {
        return lastStatus_;
    }
    const std::vector<HidDeviceInfo> devices =
        backend_.enumerate(kAdapterVendorId, kAdapterProductId);
    for (const HidDeviceInfo& device : devices) {
        lastStatus_ = OpenHidDevice(device);
        if (lastStatus_ == LinkStatus::Ok) {
            break;
        }
    }
    return lastStatus_;
}

LinkStatus Uusb::OpenHidDevice(const HidDeviceInfo& device) {
    lastStatus_ = LinkStatus::LinkFailure;
    const HidHandle handle = backend_.open(device.path);
    if (handle == kNoHidHandle) {
        return lastStatus_;
    }
    if (device.vendorId != kAdapterVendorId || device.productId != kAdapterProductId) {
        backend_.close(handle);
        return lastStatus_;
    }
    // One handle at a time: a handle already held is not leaked by a second opening.
    CloseDevice();
    handle_ = handle;
    lastStatus_ = LinkStatus::Ok;
    return lastStatus_;
}

void Uusb::CloseDevice() {
    if (handle_ != kNoHidHandle) {
        backend_.close(handle_);
        handle_ = kNoHidHandle;
    }
}

bool Uusb::send() {
    return backend_.sendFeatureReport(handle_, outgoing_.data(), outgoing_.size());
}

bool Uusb::receive() {
    return backend_.getFeatureReport(handle_, incoming_.data(), incoming_.size());
}

void Uusb::setCommand(std::uint16_t command) {
    putLe16(outgoing_, kReportCommandOffset, command);
}

void Uusb::setParameter(std::uint16_t parameter) {
    putLe16(outgoing_, kReportParameterOffset, parameter);
}

bool Uusb::requestStatus() {
    setCommand(kCmdStatus);
    if (!send()) {
        return false;
    }
    incoming_[kReportStatusOffset] = kStatusPreset;
    return receive();
}

LinkStatus Uusb::QueryStatus() {
    lastStatus_ = LinkStatus::NoDevice;
    if (handle_ == kNoHidHandle) {
        return lastStatus_;
    }
    lastStatus_ = LinkStatus::LinkFailure;
    if (!requestStatus()) {
        return lastStatus_;
    }
    lastStatus_ = (incoming_[kReportStatusOffset] & kStatusBitPresent) ? LinkStatus::Ok
                                                                       : LinkStatus::NoCassette;
    return lastStatus_;
}

LinkStatus Uusb::transfer(int firstBlock, int count, const BlockProgress& progress,
                          const std::function<LinkStatus(std::uint16_t block, int b)>& moveBlock,
                          const std::function<void()>& afterOpeningQuery) {
    if (QueryStatus() == LinkStatus::Ok) {
        lastStatus_ = LinkStatus::LinkFailure;
        afterOpeningQuery();
        int b = 0;
        while (b < count) {
            const LinkStatus outcome = moveBlock(blockNumberOnWire(firstBlock, b), b);
            if (outcome != LinkStatus::Ok) {
                lastStatus_ = outcome;
                break;
            }
            ++b;
            if (progress) {
                progress(b);
            }
        }
        if (b == count) {
            lastStatus_ = LinkStatus::Ok;
        }
    }
    clock_.pause(kPauseAfterTransfer);
    return lastStatus_;
}

LinkStatus Uusb::WriteBlocks(int firstBlock, int count, const std::uint8_t* source,
                             const BlockProgress& progress) {
    return transfer(
        firstBlock, count, progress,
        [&](std::uint16_t block, int b) {
            return writeOneBlock(block, source + static_cast<std::size_t>(b) * kBlockBytes);
        },
        [] {});
}

LinkStatus Uusb::writeOneBlock(std::uint16_t block, const std::uint8_t* bytes) {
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
    const auto committedAt = clock_.now();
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
        if (clock_.now() - committedAt >= kWritePollLimit) {
            return LinkStatus::WriteError;  // the block was never confirmed written
        }
    }
    const std::uint8_t status = incoming_[kReportStatusOffset];
    if ((status & kStatusBitPresent) == 0) {
        return LinkStatus::NoCassette;
    }
    if (status & kStatusBitWriteFailed) {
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
        if (read != LinkStatus::Ok || b + 1 < count) {
            return read;
        }
        return QueryStatus();
    };
    return transfer(firstBlock, count, progress, readThenConfirm,
                    [&] { std::memset(target, 0, kZeroedTargetBytes); });
}

LinkStatus Uusb::readOneBlock(std::uint16_t block, std::uint8_t* bytes) {
    setCommand(kCmdFetchBlock);
    setParameter(block);
    if (!send()) {
        return LinkStatus::LinkFailure;
    }
    for (int k = 0; k < kChunksPerBlock; ++k) {
        setCommand(kCmdReturnChunk);
        setParameter(static_cast<std::uint16_t>(k));
        if (!send() || !receive()) {
            return LinkStatus::LinkFailure;
        }
        std::memcpy(bytes + k * kChunkBytes, incoming_.data() + kReportDataOffset, kChunkBytes);
    }
    return LinkStatus::Ok;
}

}  // namespace zmu
