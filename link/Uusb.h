// SPDX-License-Identifier: GPL-3.0-or-later
// The device link: HID binding, adapter discovery and the block transfer protocol.
//
// One operation at a time: the link keeps its report buffers and the device handle between calls,
// and the adapter stages a single block. Callers make sure that no two operations overlap; the
// link may be used from any one thread at a time.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "layout/block.h"
#include "link/clock.h"
#include "link/hid_backend.h"
#include "link/link_log.h"
#include "link/status.h"

namespace zmu {

inline constexpr std::uint16_t kAdapterVendorId = 0x0483;
inline constexpr std::uint16_t kAdapterProductId = 0x5711;
inline constexpr int kReportBytes = 65;  // report ID 0, then the 64-byte feature report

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

// A commit that keeps the adapter busy longer than this ends the write with a write error.
inline constexpr std::chrono::milliseconds kWritePollLimit{5000};
// Every transfer ends with this pause, so that the adapter settles before the next one.
inline constexpr std::chrono::milliseconds kPauseAfterTransfer{10};

// Report offsets.
inline constexpr int kReportCommandOffset = 1;
inline constexpr int kReportParameterOffset = 3;
inline constexpr int kReportStatusOffset = 3;
inline constexpr int kReportDataOffset = 5;

// Why the last link operation did not end with Ok: what the link was doing (the exchange that
// failed, or what the adapter answered) and, when a HID call failed, the system's reason.
struct LinkReason {
    std::string step;
    HidError error;

    bool empty() const { return step.empty() && error.empty(); }
    // One line: the step, then the system's reason in brackets.
    std::string text() const;
};

// What the link has done since it was made, for the figures of a self-test.
struct LinkCounters {
    long exchanges = 0;  // reports sent and received
    long busyPolls = 0;  // status requests after a commit that found the adapter still busy
};

// Told the number of blocks a transfer has moved so far, after each block.
using BlockProgress = std::function<void(int blocksDone)>;

class Uusb {
  public:
    using Report = std::array<std::uint8_t, kReportBytes>;

    Uusb(HidBackend& backend, LinkClock& clock);

    // Ok when the library and every entry point are bound, else LinkFailure.
    LinkStatus LoadHidLibrary();
    // Opens the first adapter in enumeration order: Ok with the device handle set, else
    // LinkFailure.
    LinkStatus FindDevice();
    // Opens one enumerated interface and keeps it when it is the adapter: Ok, else LinkFailure.
    LinkStatus OpenHidDevice(const HidDeviceInfo& device);

    // Ok, NoDevice, NoCassette or LinkFailure.
    LinkStatus QueryStatus();
    // Writes count blocks of 256 bytes from source: any status.
    LinkStatus WriteBlocks(int firstBlock, int count, const std::uint8_t* source,
                           const BlockProgress& progress = {});
    // Reads count blocks into target, which must hold at least 6400 and 256 * count bytes: Ok,
    // NoDevice, NoCassette or LinkFailure. After the last block a status request confirms that
    // the cassette is still there, so that blocks read from a cassette pulled out meanwhile are
    // never reported as read.
    LinkStatus ReadBlocks(int firstBlock, int count, std::uint8_t* target,
                          const BlockProgress& progress = {});

    // Closes the device handle, if any, and forgets it.
    void CloseDevice();

    LinkStatus lastStatus() const { return lastStatus_; }
    // Why the last operation failed (empty after one that succeeded); kept when the device is
    // closed after the failure, so that the message about it can say why.
    const LinkReason& lastReason() const { return reason_; }
    const LinkCounters& counters() const { return counters_; }
    LinkClock& clock() { return clock_; }
    // The adapter opened last, while it is open.
    const std::optional<HidDeviceInfo>& device() const { return device_; }

    // Every exchange and the end of every operation are recorded in log from now on (nullptr:
    // nowhere). The log must outlive the link or be detached first.
    void setLog(LinkLog* log) { log_ = log; }
    // The link monitor's ticks are recorded apart from the commands' transfers.
    void setMonitoring(bool monitoring);
    // A line of its own in the log, with a status code (or -1).
    void note(const std::string& text, int status = -1);
    bool hasDevice() const { return handle_ != kNoHidHandle; }
    const Report& incomingReport() const { return incoming_; }

  private:
    bool send();
    bool receive();
    // One report each way, timed and recorded; a failure keeps its reason.
    bool exchange(bool outgoing);
    // The status of an operation that ends here, recorded in the log.
    LinkStatus finish(const std::string& operation);
    void fail(std::string step, HidError error = {});
    void setCommand(std::uint16_t command);
    void setParameter(std::uint16_t parameter);
    // Command 5 and its reply, with the status byte preset first: false when either exchange
    // failed.
    bool requestStatus();
    // The loop both transfers share: the opening status request, then moveBlock for each block
    // until one fails, then the pause. moveBlock returns Ok or the status that ends the transfer.
    LinkStatus transfer(int firstBlock, int count, const BlockProgress& progress,
                        const std::function<LinkStatus(std::uint16_t block, int b)>& moveBlock,
                        const std::function<void()>& afterOpeningQuery);
    // Loads, commits and polls one block.
    LinkStatus writeOneBlock(std::uint16_t block, const std::uint8_t* bytes);
    LinkStatus readOneBlock(std::uint16_t block, std::uint8_t* bytes);

    HidBackend& backend_;
    LinkClock& clock_;
    HidHandle handle_ = kNoHidHandle;
    LinkStatus lastStatus_ = LinkStatus::Ok;
    LinkReason reason_;
    HidError discoveryError_;  // why the last discovery opened nothing
    LinkCounters counters_;
    std::optional<HidDeviceInfo> device_;
    LinkLog* log_ = nullptr;
    Report outgoing_{};
    Report incoming_{};
};

}  // namespace zmu
