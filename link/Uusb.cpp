#include "link/Uusb.h"

#include <cstring>

namespace zmu {

namespace {

constexpr int kBlockBytes = 256;
constexpr int kChunksPerBlock = 8;
constexpr int kZeroedTargetBytes = 6400;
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

Uusb::Uusb(HidBackend& backend, TransferObserver& observer, LinkClock& clock)
    : backend_(backend), observer_(observer), clock_(clock) {}

int Uusb::LoadHidLibrary() {
    lastStatus_ = kStatusLinkFailure;
    const HidLibraryBinding binding = backend_.load();
    if (!binding.moduleLoaded || !binding.allBound) {
        return lastStatus_;
    }
    lastStatus_ = kStatusOk;
    return lastStatus_;
}

int Uusb::FindDevice() {
    lastStatus_ = kStatusLinkFailure;
    // Only the module counts here: a library lacking an entry point still serves for discovery.
    if (!backend_.moduleLoaded()) {
        return lastStatus_;
    }
    const std::vector<HidDeviceInfo> devices =
        backend_.enumerate(kAdapterVendorId, kAdapterProductId);
    for (const HidDeviceInfo& device : devices) {
        lastStatus_ = OpenHidDevice(device);
        if (lastStatus_ == kStatusOk) {
            break;
        }
    }
    return lastStatus_;
}

int Uusb::OpenHidDevice(const HidDeviceInfo& device) {
    lastStatus_ = kStatusLinkFailure;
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
    lastStatus_ = kStatusOk;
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

int Uusb::QueryStatus() {
    lastStatus_ = kStatusNoDevice;
    if (handle_ == kNoHidHandle) {
        return lastStatus_;
    }
    lastStatus_ = kStatusLinkFailure;
    if (!requestStatus()) {
        return lastStatus_;
    }
    lastStatus_ =
        (incoming_[kReportStatusOffset] & kStatusBitPresent) ? kStatusOk : kStatusNoCassette;
    return lastStatus_;
}

int Uusb::WriteBlocks(int firstBlock, int count, const std::uint8_t* source) {
    observer_.stopLinkTimer();
    if (QueryStatus() == kStatusOk) {
        lastStatus_ = kStatusLinkFailure;
        int b = 0;
        while (b < count) {
            observer_.setProgress(b);
            observer_.processEvents();
            const int outcome = writeOneBlock(blockNumberOnWire(firstBlock, b),
                                              source + static_cast<std::size_t>(b) * kBlockBytes);
            if (outcome != kStatusOk) {
                lastStatus_ = outcome;
                break;
            }
            ++b;
        }
        if (b == count) {
            lastStatus_ = kStatusOk;
        }
    }
    finishTransfer();
    return lastStatus_;
}

int Uusb::writeOneBlock(std::uint16_t block, const std::uint8_t* bytes) {
    for (int k = 0; k < kChunksPerBlock; ++k) {
        std::memcpy(outgoing_.data() + kReportDataOffset, bytes + k * kChunkBytes, kChunkBytes);
        setCommand(kCmdLoadChunk);
        setParameter(static_cast<std::uint16_t>(k));
        if (!send()) {
            return kStatusLinkFailure;  // a block not wholly loaded is never committed
        }
    }
    setCommand(kCmdCommitBlock);
    setParameter(block);
    if (!send()) {
        return kStatusLinkFailure;
    }
    const auto committedAt = clock_.now();
    for (;;) {
        setCommand(kCmdStatus);
        if (!send()) {
            // Nothing has confirmed the commit, and an older status byte must not vouch for it.
            return kStatusLinkFailure;
        }
        incoming_[kReportStatusOffset] = kStatusPreset;
        if (!receive()) {
            break;  // the preset left in place reads as a failed commit
        }
        if ((incoming_[kReportStatusOffset] & kLowStatusBits) != kBusyCommitting) {
            break;
        }
        if (clock_.now() - committedAt >= kWritePollLimit) {
            return kStatusWriteError;  // the block was never confirmed written
        }
    }
    const std::uint8_t status = incoming_[kReportStatusOffset];
    if ((status & kStatusBitPresent) == 0) {
        return kStatusNoCassette;
    }
    if (status & kStatusBitWriteFailed) {
        return kStatusWriteError;
    }
    return kStatusOk;
}

int Uusb::ReadBlocks(int firstBlock, int count, std::uint8_t* target) {
    observer_.stopLinkTimer();
    if (QueryStatus() == kStatusOk) {
        lastStatus_ = kStatusLinkFailure;
        std::memset(target, 0, kZeroedTargetBytes);
        int b = 0;
        while (b < count) {
            observer_.setProgress(b);
            observer_.processEvents();
            if (!readOneBlock(blockNumberOnWire(firstBlock, b),
                              target + static_cast<std::size_t>(b) * kBlockBytes)) {
                break;
            }
            ++b;
        }
        if (b == count) {
            lastStatus_ = kStatusOk;
        }
    }
    finishTransfer();
    return lastStatus_;
}

bool Uusb::readOneBlock(std::uint16_t block, std::uint8_t* bytes) {
    setCommand(kCmdFetchBlock);
    setParameter(block);
    if (!send()) {
        return false;
    }
    for (int k = 0; k < kChunksPerBlock; ++k) {
        setCommand(kCmdReturnChunk);
        setParameter(static_cast<std::uint16_t>(k));
        if (!send() || !receive()) {
            return false;
        }
        std::memcpy(bytes + k * kChunkBytes, incoming_.data() + kReportDataOffset, kChunkBytes);
    }
    return true;
}

void Uusb::finishTransfer() {
    observer_.showProgressComplete();
    observer_.pauseAfterTransfer();
    observer_.startLinkTimer();
}

}  // namespace zmu
