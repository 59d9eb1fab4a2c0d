// SPDX-License-Identifier: GPL-3.0-or-later
// The link log: the last reports exchanged with the adapter, each with its time, its bytes as they
// crossed the wire, whether it went through and, when not, the system's reason; and the end of
// every link operation with its status. Bounded in memory: the oldest entries give way. The link
// monitor's status requests, made twice a second for hours, go to a small ring of their own, so
// that they never push a command's exchanges out.
//
// Safe to read from one thread while the link records on another.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "link/hid_backend.h"

namespace zmu {

struct LinkLogEntry {
    enum class Kind {
        Send,     // a feature report to the adapter
        Receive,  // a feature report from it
        Event,    // a link operation ended, or discovery found something: text says what
    };
    Kind kind = Kind::Event;
    std::chrono::steady_clock::time_point at;  // when it started, on the link's clock
    std::chrono::microseconds took{0};
    bool ok = true;
    std::array<std::uint8_t, 65> bytes{};  // Send, Receive: the report, report ID in byte 0
    int status = -1;                       // Event: the operation's status code (-1: none)
    std::string text;                      // Event: what happened
    HidError error;                        // when not ok: the system's reason
};

class LinkLog {
  public:
    // A whole-cassette read moves 1290 blocks of 17 reports each (a fetch, 8 chunks each way),
    // with 4 status requests and 3 ends of operations per zone: about 22,500 entries, all kept;
    // so is a whole-cassette write whose commits need at most one busy poll. About 6 MB at most.
    static constexpr std::size_t kCommandCapacity = 32768;
    static constexpr std::size_t kMonitorCapacity = 256;

    explicit LinkLog(std::size_t commandCapacity = kCommandCapacity,
                     std::size_t monitorCapacity = kMonitorCapacity);

    // Entries made while monitoring go to the monitor's ring.
    void setMonitoring(bool monitoring);
    void record(LinkLogEntry entry);
    // The adapter opened last (kept after it is closed).
    void setAdapter(const HidDeviceInfo& adapter);

    struct Snapshot {
        std::vector<LinkLogEntry> commands;  // oldest first
        std::vector<LinkLogEntry> monitor;   // oldest first
        std::size_t commandsDropped = 0;     // older entries no longer kept
        std::size_t monitorDropped = 0;
        std::optional<HidDeviceInfo> adapter;
        std::chrono::steady_clock::time_point started;  // the first entry's time, or none
    };
    Snapshot snapshot() const;
    // Entries held, both rings together (never more than the two capacities).
    std::size_t size() const;
    void clear();

  private:
    struct Ring {
        explicit Ring(std::size_t size) : capacity(size) {}
        void push(LinkLogEntry entry);
        std::vector<LinkLogEntry> inOrder() const;
        std::size_t capacity;
        std::vector<LinkLogEntry> entries;
        std::size_t next = 0;  // where the next entry goes once the ring is full
        std::size_t dropped = 0;
    };

    mutable std::mutex mutex_;
    Ring commands_;
    Ring monitor_;
    bool monitoring_ = false;
    std::optional<HidDeviceInfo> adapter_;
    std::optional<std::chrono::steady_clock::time_point> started_;
};

// What the saved log says about the program and the machine, above the entries.
struct LinkLogHeading {
    std::string program;  // "zmu", "zmutool device save"
    std::string version;
    std::string system;       // the operating system and its version
    std::string libraryName;  // the HID library the platform binds
    std::chrono::system_clock::time_point written;
};

// The log as a person (or the program's developer) reads it: UTF-8 text, one entry a line, the
// reports' bytes in hex, none left out.
std::string linkLogText(const LinkLog::Snapshot& log, const LinkLogHeading& heading);

// The reason as one line: "Broken pipe (code 32)".
std::string hidErrorText(const HidError& error);

}  // namespace zmu
