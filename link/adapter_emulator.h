// SPDX-License-Identifier: GPL-3.0-or-later
// A software model of the cassette adapter and its cassette, for tests and the demo program.
//
// The model: the adapter's protocol (link/adapter_protocol.h) over a 16-bit block space of
// 256-byte blocks held in memory, never-written blocks reading as zero. Faults are armed ahead of
// time and fire at a given exchange; every call the link makes is logged unless logging is off.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/hid_backend.h"

namespace zmu {

class AdapterEmulator final : public HidBackend {
  public:
    using Block = std::array<std::uint8_t, 256>;

    struct LogEntry {
        enum class Kind { Load, Enumerate, Open, Close, Send, Receive };
        Kind kind;
        bool ok = true;
        std::uint16_t command = 0;    // Send: the command field
        std::uint16_t parameter = 0;  // Send: the parameter field
        std::uint8_t status = 0;      // Receive after a status request: the status byte returned
        std::string path;             // Open, Close
        friend bool operator==(const LogEntry&, const LogEntry&) = default;
    };

    AdapterEmulator();

    // HidBackend.
    HidLibraryBinding load() override;
    bool moduleLoaded() const override;
    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    HidHandle open(const std::string& path) override;
    bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                           std::size_t length) override;
    bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) override;
    void close(HidHandle handle) override;
    // Each failure gives the reason a hidraw device would: errno and its text, marked as emulated.
    HidError lastError() const override;

    // --- The cassette ---------------------------------------------------------------------------
    void insertCassette();
    void removeCassette();
    bool cassetteInserted() const;
    Block readBlock(std::uint16_t block) const;
    void writeBlock(std::uint16_t block, const Block& bytes);
    // count * 256 bytes from firstBlock on, and the reverse.
    std::vector<std::uint8_t> readBytes(int firstBlock, int count) const;
    void writeBytes(int firstBlock, const std::vector<std::uint8_t>& bytes);
    // Blocks that a commit has written since the last clear, in order.
    const std::vector<std::uint16_t>& committedBlocks() const;

    // --- The USB side ---------------------------------------------------------------------------
    // The adapter's path in the enumeration.
    static constexpr const char* kAdapterPath = "emulated:adapter";
    void setLibraryMissing(bool missing);     // load() binds nothing; enumerate() finds nothing
    void setEntryPointMissing(bool missing);  // the library loads but is incomplete
    void plugIn();
    void unplug();  // every later exchange fails; leaves the enumeration
    bool pluggedIn() const;
    // Devices listed ahead of the adapter in enumeration order (a foreign device, a second
    // adapter). A second adapter at 0x0483/0x5711 answers like the first.
    void addDeviceAhead(std::uint16_t vendorId, std::uint16_t productId, std::string path);
    void addDeviceBehind(std::uint16_t vendorId, std::uint16_t productId, std::string path);
    void setOpenFails(const std::string& path, bool fails);
    int openHandleCount() const;

    // --- Faults, armed ahead of time
    // -------------------------------------------------------------- Exchanges (sends and receives)
    // are counted from 1 since construction or clearLog().
    int exchangeCount() const;
    void failSendNumber(int n);            // the n-th send from now fails (1 = the next one)
    void failReceiveNumber(int n);         // the n-th receive from now fails
    void unplugAtExchange(int n);          // the n-th exchange from now and every later one fail
    void removeCassetteAtExchange(int n);  // the cassette leaves just before the n-th exchange
    void insertCassetteAtExchange(int n);
    void setBusyPolls(int polls);  // every commit keeps bit 1 set for this many status requests
    void setBusyForever(bool neverDone);  // commits never finish
    void failWriteAtBlock(
        std::uint16_t block);  // a commit of this block sets bit 2 and writes nothing
    // A commit of this block reports success but stores the byte at byteOffset inverted, as a
    // failing cassette might; every later read of the block shows the wrong byte.
    void storeWrongByteAtBlock(std::uint16_t block, int byteOffset = 0);
    // The fetch of this block that is the fetchNumber-th since now (1 = the next) hands out the
    // block with the byte at byteOffset inverted, as a failing cassette or a noisy cable might; the
    // cassette itself keeps the block as it was.
    void corruptFetch(std::uint16_t block, int fetchNumber, int byteOffset = 0);

    // --- Timing as a real adapter has it -----------------------------------------------------
    struct Timing {
        // Each report takes this long, waited on the clock given.
        std::chrono::milliseconds perExchange{1};
        // Every commit keeps the adapter busy for this many status requests.
        int busyPolls = 2;
        // Every n-th exchange is lost once (0: none): it fails with a timeout, and the same report
        // made again works.
        int lostEvery = 0;
    };
    // From now on every exchange takes its time on clock (which must outlive the emulator), and
    // reports are lost as timing says.
    void setTiming(LinkClock& clock, const Timing& timing);

    // Called before every exchange with its number (1-based); tests use it to act mid-transfer.
    void setExchangeHook(std::function<void(int exchange)> hook);

    // --- The log --------------------------------------------------------------------------------
    // On by default; a long-running user (the demo) turns it off so that memory stays flat.
    void setLogging(bool on);
    const std::vector<LogEntry>& log() const;
    void clearLog();  // also restarts the exchange count and clears committedBlocks()
    // The sends only, as (command, parameter) pairs.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> sentCommands() const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace zmu
