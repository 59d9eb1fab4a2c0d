// SPDX-License-Identifier: GPL-3.0-or-later
// The link log: every report as it crossed the wire, bounded in memory, and its text.
#include "link/link_log.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/link/link_rig.h"

namespace zmu::test {
namespace {

// Builds a send report that carries n in byte 1, so a test can tell afterwards which entries were
// kept. The cast keeps the low 8 bits, so n has to stay below 256 to be told apart.
LinkLogEntry report(int n) {
    LinkLogEntry entry;
    entry.kind = LinkLogEntry::Kind::Send;
    entry.bytes[1] = static_cast<std::uint8_t>(n);
    return entry;
}

TEST(LinkLog, KeepsTheNewestEntriesInOrderWithinItsCapacity) {
    // The first capacity bounds the command entries, the second the monitor entries. Ten reports
    // into four places drop the oldest six, 1 to 6, and keep 7 to 10.
    LinkLog log(4, 2);
    for (int n = 1; n <= 10; ++n) {
        log.record(report(n));
    }
    const LinkLog::Snapshot snapshot = log.snapshot();
    ASSERT_EQ(snapshot.commands.size(), 4u);
    EXPECT_EQ(snapshot.commandsDropped, 6u);
    // The oldest kept entry comes first: index 0 holds 7 and index 3 holds 10.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(snapshot.commands[static_cast<std::size_t>(i)].bytes[1], 7 + i);
    }
}

TEST(LinkLog, MonitorEntriesNeverPushOutACommandsEntries) {
    LinkLog log(3, 2);
    log.record(report(1));
    // While monitoring is on, entries go to the monitor's own list. Of the 100 recorded there 2
    // stay and 98 count as dropped, and the command recorded before is untouched.
    log.setMonitoring(true);
    for (int n = 0; n < 100; ++n) {
        log.record(report(50));
    }
    log.setMonitoring(false);
    const LinkLog::Snapshot snapshot = log.snapshot();
    ASSERT_EQ(snapshot.commands.size(), 1u);
    EXPECT_EQ(snapshot.commands[0].bytes[1], 1);
    EXPECT_EQ(snapshot.monitor.size(), 2u);
    EXPECT_EQ(snapshot.monitorDropped, 98u);
}

TEST(LinkLog, TextHasEveryByteTheReasonAndTheHeading) {
    LinkLog log;
    LinkLogEntry sent = report(0);
    for (std::size_t i = 0; i < sent.bytes.size(); ++i) {
        // The values run from C0 to FF over the first 64 bytes, and the 65th wraps round to C0.
        sent.bytes[i] = static_cast<std::uint8_t>(0xC0 + i % 64);
    }
    sent.ok = false;
    sent.error = {32, "Broken pipe"};
    log.record(sent);
    log.setAdapter({"/dev/hidraw3", 0x0483, 0x5711});
    const std::string text =
        linkLogText(log.snapshot(), {"zmu", "9.9.9", "Linux 6.1", "libhidapi-hidraw.so.0", {}});
    EXPECT_NE(text.find("zmu 9.9.9"), std::string::npos);
    EXPECT_NE(text.find("Linux 6.1"), std::string::npos);
    EXPECT_NE(text.find("/dev/hidraw3 (USB 0483:5711)"), std::string::npos);
    EXPECT_NE(text.find("send FAILED"), std::string::npos);
    EXPECT_NE(text.find("[Broken pipe (code 32)]"), std::string::npos);
    // All 65 bytes, none left out: C0 C1 ... FF C0.
    std::string bytes = "C0";
    for (std::size_t i = 1; i < sent.bytes.size(); ++i) {
        // Room for a space, two hex digits and the terminator.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(0xC0 + i % 64));
        bytes += hex;
    }
    // One search for the whole run also proves the order and that nothing breaks the bytes apart.
    EXPECT_NE(text.find(bytes), std::string::npos);
}

TEST(LinkLog, LinkRecordsEachReportWithItsTimeOnTheLinksClock) {
    LinkRig rig;
    LinkLog log;
    rig.link.setLog(&log);
    // With the clock's own step at zero, the adapter's 3 ms per report account for the exact times
    // expected below.
    rig.clock.step = std::chrono::milliseconds(0);
    rig.adapter.setTiming(rig.clock, {std::chrono::milliseconds(3), 0, 0});
    std::array<std::uint8_t, 6400> target{};
    ASSERT_EQ(rig.link.ReadBlocks(7, 1, target.data()), LinkStatus::Ok);
    const LinkLog::Snapshot snapshot = log.snapshot();
    std::vector<LinkLogEntry> reports;
    for (const LinkLogEntry& entry : snapshot.commands) {
        if (entry.kind != LinkLogEntry::Kind::Event) {
            reports.push_back(entry);
        }
    }
    // Status request, fetch, 8 chunks each way, the closing status request.
    ASSERT_EQ(reports.size(), 2u + 1u + 16u + 2u);
    for (const LinkLogEntry& entry : reports) {
        EXPECT_TRUE(entry.ok);
        EXPECT_EQ(entry.took, std::chrono::milliseconds(3));
    }
    // Entries 0 and 1 are the status request and its reply, so the fetch is entry 2, with the
    // block number in byte 3.
    EXPECT_EQ(reports[2].bytes[1], kCmdFetchBlock);
    EXPECT_EQ(reports[2].bytes[3], 7);
    // A fetch has no reply, so the first chunk request starts as soon as the fetch's 3 ms are
    // over.
    EXPECT_EQ(reports[3].at - reports[2].at, std::chrono::milliseconds(3));
    EXPECT_EQ(snapshot.commands.back().text, "read blocks 7 to 7");
}

}  // namespace
}  // namespace zmu::test
