// The device link: HID binding, adapter discovery and the block transfer protocol.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "link/clock.h"
#include "link/hid_backend.h"
#include "link/status.h"
#include "link/transfer_observer.h"

namespace zmu {

inline constexpr std::uint16_t kAdapterVendorId = 0x0483;
inline constexpr std::uint16_t kAdapterProductId = 0x5711;
inline constexpr int kReportBytes = 65;  // report ID 0, then the 64-byte feature report
inline constexpr int kChunkBytes = 32;

// Adapter commands.
inline constexpr std::uint16_t kCmdLoadChunk = 1;
inline constexpr std::uint16_t kCmdReturnChunk = 2;
inline constexpr std::uint16_t kCmdCommitBlock = 3;
inline constexpr std::uint16_t kCmdFetchBlock = 4;
inline constexpr std::uint16_t kCmdStatus = 5;

// Status byte bits.
inline constexpr std::uint8_t kStatusBitPresent = 0x01;
inline constexpr std::uint8_t kStatusBitBusy = 0x02;
inline constexpr std::uint8_t kStatusBitWriteFailed = 0x04;

// A commit that keeps the adapter busy longer than this ends the write with kStatusWriteError.
inline constexpr std::chrono::milliseconds kWritePollLimit{5000};

// Report offsets.
inline constexpr int kReportCommandOffset = 1;
inline constexpr int kReportParameterOffset = 3;
inline constexpr int kReportStatusOffset = 3;
inline constexpr int kReportDataOffset = 5;

class Uusb {
  public:
    using Report = std::array<std::uint8_t, kReportBytes>;

    Uusb(HidBackend& backend, TransferObserver& observer, LinkClock& clock);

    // 0 when the library and every entry point are bound, else 255.
    int LoadHidLibrary();
    // Opens the first adapter in enumeration order: 0 with the device handle set, else 255.
    int FindDevice();
    // Opens one enumerated interface and keeps it when it is the adapter: 0, else 255.
    int OpenHidDevice(const HidDeviceInfo& device);

    // 0, 95, 240 or 255.
    int QueryStatus();
    // Writes count blocks of 256 bytes from source: 0, 95, 240, 244 or 255.
    int WriteBlocks(int firstBlock, int count, const std::uint8_t* source);
    // Reads count blocks into target, which must hold at least 6400 and 256 * count bytes:
    // 0, 95, 240 or 255.
    int ReadBlocks(int firstBlock, int count, std::uint8_t* target);

    // Closes the device handle, if any, and forgets it.
    void CloseDevice();

    int lastStatus() const { return lastStatus_; }
    bool hasDevice() const { return handle_ != kNoHidHandle; }
    const Report& outgoingReport() const { return outgoing_; }
    const Report& incomingReport() const { return incoming_; }

  private:
    bool send();
    bool receive();
    void setCommand(std::uint16_t command);
    void setParameter(std::uint16_t parameter);
    // Command 5 and its reply, with the status byte preset first: false when either exchange
    // failed.
    bool requestStatus();
    // Loads, commits and polls one block: 0, 240, 244 or 255.
    int writeOneBlock(std::uint16_t block, const std::uint8_t* bytes);
    bool readOneBlock(std::uint16_t block, std::uint8_t* bytes);
    void finishTransfer();

    HidBackend& backend_;
    TransferObserver& observer_;
    LinkClock& clock_;
    HidHandle handle_ = kNoHidHandle;
    int lastStatus_ = kStatusOk;
    Report outgoing_{};
    Report incoming_{};
};

}  // namespace zmu
