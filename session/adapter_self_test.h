// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter's self-test: what an operator runs on a new adapter, or on one that misbehaves, and
// sends in. It reads the status, the catalog twice and every zone twice, compares the two reads,
// checks every zone's checksum and times each kind of exchange. Only on request, and only into a
// zone found empty, does it write: a pattern, read back, then the zone as it was, read back.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "link/Uusb.h"
#include "session/command_reporter.h"

namespace zmu {

class CassetteSession;

struct SelfTestOptions {
    // The zone (0..79) the write test uses; none: nothing is written.
    std::optional<int> writeTestZone;
};

// The figures of one kind of exchange.
struct SelfTestTiming {
    std::string kind;  // "status request", "catalog read (10 blocks)", ...
    int count = 0;
    long exchanges = 0;  // reports sent and received by all of them
    long busyPolls = 0;
    std::chrono::microseconds min{0};
    std::chrono::microseconds median{0};
    std::chrono::microseconds max{0};
};

struct SelfTestFinding {
    enum class Kind {
        LinkFailure,       // an exchange failed (a repeat may have worked)
        UnexpectedStatus,  // a status byte the adapter should not give now
        ReadsDiffer,       // the same blocks read twice came back different
        ChecksumMismatch,  // a zone's checksum word does not match its frames
        WriteTest,         // the write test refused, or found the zone otherwise than written
    };
    Kind kind = Kind::LinkFailure;
    int zone = -1;  // the zone concerned, or -1 (the catalog, the adapter)
    std::string text;
};

struct SelfTestReport {
    std::string program;  // the program and its version, the system it ran on
    std::string system;
    std::optional<HidDeviceInfo> adapter;
    // Ok when the test ran to its end; else the status that stopped it, and why.
    LinkStatus status = LinkStatus::Ok;
    LinkReason reason;
    std::vector<SelfTestTiming> timings;
    std::chrono::microseconds total{0};
    int zonesRead = 0;
    std::optional<int> writeTestZone;
    bool writeTestPassed = false;
    std::vector<SelfTestFinding> findings;

    bool passed() const { return status == LinkStatus::Ok && findings.empty(); }
};

// Runs the test on the session's link; progress goes to reporter. program names the program that
// runs it ("zmutool device selftest").
SelfTestReport runAdapterSelfTest(CassetteSession& session, const std::string& program,
                                  const SelfTestOptions& options, CommandReporter& reporter);

// The report as a person reads it (English, UTF-8, lines ending in '\n').
std::string selfTestText(const SelfTestReport& report);

}  // namespace zmu
