// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter's self-test on the emulator: its figures on an adapter timed as a real one is likely
// to be, and what it finds.
#include "session/adapter_self_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "tests/session/session_rig.h"

namespace zmu::test {
namespace {

using std::chrono::milliseconds;

// Each report takes 1 ms, each commit stays busy for two polls, and the clock moves only by
// that: the figures are exact.
void timeAsRealHardware(ControllerRig& rig, int lostEvery = 0) {
    // A zero step leaves the two costs set on the next line as what moves the clock, so a run's
    // length can be worked out from its number of reports alone.
    rig.clock.step = milliseconds(0);
    rig.adapter.setTiming(rig.clock, {milliseconds(1), 2, lostEvery});
}

// Looks a kind up by its exact text, block count included, as in "zone read (16 blocks)". A kind
// that was never timed throws, which fails the calling test instead of comparing made-up figures.
// The reference points into the report, so the report must outlive it.
const SelfTestTiming& timing(const SelfTestReport& report, const std::string& kind) {
    const auto found = std::find_if(report.timings.begin(), report.timings.end(),
                                    [&](const SelfTestTiming& t) { return t.kind == kind; });
    if (found == report.timings.end()) {
        throw std::logic_error("no figures for " + kind);
    }
    return *found;
}

// Exchanges and busy polls are totals over all the runs of a kind, while min, median and max are
// for one run. A single duration serves all three because every run of a kind takes equally long
// on the exact clock.
void expectFigures(const SelfTestTiming& t, int count, long exchanges, long busyPolls,
                   milliseconds each) {
    SCOPED_TRACE(t.kind);
    EXPECT_EQ(t.count, count);
    EXPECT_EQ(t.exchanges, exchanges);
    EXPECT_EQ(t.busyPolls, busyPolls);
    EXPECT_EQ(t.min, each);
    EXPECT_EQ(t.median, each);
    EXPECT_EQ(t.max, each);
}

// Returned as std::size_t so that it compares with findings.size() and the unsigned literals
// without a sign mismatch.
std::size_t findingsOf(const SelfTestReport& report, SelfTestFinding::Kind kind) {
    return static_cast<std::size_t>(
        std::count_if(report.findings.begin(), report.findings.end(),
                      [&](const SelfTestFinding& f) { return f.kind == kind; }));
}

TEST(AdapterSelfTest, ReadOnlyTestTimesEachKindOfExchangeAndWritesNothing) {
    ControllerRig rig;
    timeAsRealHardware(rig);
    const std::string before = cassetteImageBytes(rig.adapter);

    // The empty braces name no zone for the write test, which makes this the read-only form.
    const SelfTestReport report = rig.controller.selfTest("zmutool", {}, rig.text);

    EXPECT_TRUE(report.passed()) << selfTestText(report);
    EXPECT_EQ(report.zonesRead, kZoneCount);
    EXPECT_TRUE(rig.adapter.committedBlocks().empty());
    EXPECT_EQ(cassetteImageBytes(rig.adapter), before);
    // A status request is a send and a receive. A read of n blocks: the opening status request,
    // a fetch and 8 chunks each way per block, the closing status request, then the 10 ms pause.
    expectFigures(timing(report, "status request"), 2, 4, 0, milliseconds(2));
    // With 10 blocks this is 2 + 17 * 10 + 2 = 174 reports. Two catalog reads therefore make 348
    // exchanges, and each lasts 174 ms plus the 10 ms pause, 184 ms.
    const long catalogReports = 2 + 17 * kCatalogBlocks + 2;
    const long zoneReports = 2 + 17 * kZoneBlocks + 2;
    expectFigures(timing(report, "catalog read (10 blocks)"), 2, 2 * catalogReports, 0,
                  milliseconds(catalogReports + 10));
    // Each zone is read twice so that the two reads can be compared. One read is 2 + 17 * 16 + 2 =
    // 276 reports, or 286 ms with its pause.
    expectFigures(timing(report, "zone read (16 blocks)"), 2 * kZoneCount,
                  2 * kZoneCount * zoneReports, 0, milliseconds(zoneReports + 10));
    // The parts add up without a gap: two status requests of 2 ms, two catalog reads of 184 ms and
    // 160 zone reads of 286 ms give 46132 ms.
    EXPECT_EQ(report.total, milliseconds(2 * 2 + 2 * (catalogReports + 10) +
                                         2 * kZoneCount * (zoneReports + 10)));
    // Progress must finish exactly at its own total, or the bar would stop short of the end or run
    // past it.
    EXPECT_EQ(rig.text.lastDone, rig.text.lastTotal);
}

TEST(AdapterSelfTest, WriteTestCountsBusyPollsAndPutsTheZoneBack) {
    ControllerRig rig;
    timeAsRealHardware(rig);
    const int zone = 12;
    // Not all zeros: the zone must come back as it was, not as a formatted one.
    AdapterEmulator::Block odd{};
    odd[200] = 0x5A;
    // The byte goes into the zone's last block, behind the checksum word at bytes 160 and 161. The
    // zone therefore stays free of a checksum finding while no longer matching a formatted one.
    rig.adapter.writeBlock(static_cast<std::uint16_t>(zoneFirstBlock(zone) + kZoneBlocks - 1), odd);
    // Taken after the odd byte is stored, so the comparison at the end covers that byte too.
    const std::string before = cassetteImageBytes(rig.adapter);

    const SelfTestReport report = rig.controller.selfTest("zmutool", {zone}, rig.text);

    EXPECT_TRUE(report.passed()) << selfTestText(report);
    EXPECT_TRUE(report.writeTestPassed);
    EXPECT_EQ(cassetteImageBytes(rig.adapter), before);
    // Two whole writes of 16 blocks: the test data, then the zone's own bytes put back.
    EXPECT_EQ(rig.adapter.committedBlocks().size(), static_cast<std::size_t>(2 * kZoneBlocks));
    // Per block: 8 chunks, the commit, and three polls (two busy) each way.
    const long writeReports = 2 + kZoneBlocks * (8 + 1 + 3 * 2);
    // One write is 2 + 16 * 15 = 242 reports, so two writes make 484 exchanges and 252 ms each
    // with the pause. The busy polls are 2 writes * 16 blocks * 2 = 64.
    expectFigures(timing(report, "zone write (16 blocks)"), 2, 2 * writeReports,
                  2 * 2 * kZoneBlocks, milliseconds(writeReports + 10));
    // The written zone was read back twice more.
    EXPECT_EQ(timing(report, "zone read (16 blocks)").count, 2 * kZoneCount + 2);
}

TEST(AdapterSelfTest, WriteTestRefusesAZoneThatHoldsAProgram) {
    ControllerRig rig;
    const SampleProgram& sample = samplePrograms().front();
    writeProgramToZone(rig.adapter, 3, sample.lines);
    // Cleared after the program is placed, so that the check for no committed blocks speaks of the
    // self-test alone.
    rig.adapter.clearLog();

    const SelfTestReport report = rig.controller.selfTest("zmutool", {3}, rig.text);

    EXPECT_FALSE(report.passed());
    EXPECT_FALSE(report.writeTestPassed);
    EXPECT_EQ(findingsOf(report, SelfTestFinding::Kind::WriteTest), 1u);
    EXPECT_TRUE(rig.adapter.committedBlocks().empty());
}

TEST(AdapterSelfTest, FindsAZoneThatReadsDifferentlyTheSecondTime) {
    ControllerRig rig;
    const int zone = 7;
    // The fault is put at byte 17 of the zone's block 3, the very place the finding's text has to
    // name below.
    rig.adapter.corruptFetch(static_cast<std::uint16_t>(zoneFirstBlock(zone) + 3), 2, 17);

    const SelfTestReport report = rig.controller.selfTest("zmutool", {}, rig.text);

    // The link status and the verdict are separate: every exchange succeeded, yet the report does
    // not pass because of what was found.
    EXPECT_EQ(report.status, LinkStatus::Ok);
    EXPECT_FALSE(report.passed());
    ASSERT_EQ(report.findings.size(), 1u) << selfTestText(report);
    const SelfTestFinding& finding = report.findings.front();
    EXPECT_EQ(finding.kind, SelfTestFinding::Kind::ReadsDiffer);
    EXPECT_EQ(finding.zone, zone);
    // The text uses the number the operator sees, which is the index plus 101: index 7 is zone
    // 108.
    EXPECT_NE(finding.text.find("zone 108"), std::string::npos) << finding.text;
    EXPECT_NE(finding.text.find("byte 17 of block 3"), std::string::npos) << finding.text;
    EXPECT_NE(selfTestText(report).find("FAILED"), std::string::npos);
}

TEST(AdapterSelfTest, FindsAWrongChecksum) {
    ControllerRig rig;
    const int zone = 30;
    writeProgramToZone(rig.adapter, zone, samplePrograms().front().lines);
    // The checksum word, word 2000 of the zone: block 15, byte 160.
    const auto checksumBlock = static_cast<std::uint16_t>(zoneFirstBlock(zone) + 15);
    AdapterEmulator::Block block = rig.adapter.readBlock(checksumBlock);
    // Flipping a bit changes the byte whatever it held, where storing a fixed value might happen
    // to match. The rest of the block goes back as it was read.
    block[160] ^= 0x01;
    rig.adapter.writeBlock(checksumBlock, block);

    const SelfTestReport report = rig.controller.selfTest("zmutool", {}, rig.text);

    // Exactly one finding: both reads return the same wrong word, so the zone is not reported as
    // reading differently as well.
    ASSERT_EQ(report.findings.size(), 1u) << selfTestText(report);
    EXPECT_EQ(report.findings.front().kind, SelfTestFinding::Kind::ChecksumMismatch);
    EXPECT_EQ(report.findings.front().zone, zone);
}

TEST(AdapterSelfTest, ReadsAgainAfterAReportLostOnceAndSaysWhy) {
    ControllerRig rig;
    // A full read-only run takes 4 + 348 + 44160 = 44512 exchanges, so a loss every 5003 is bound
    // to strike several times.
    timeAsRealHardware(rig, 5003);

    const SelfTestReport report = rig.controller.selfTest("zmutool", {}, rig.text);

    EXPECT_EQ(report.status, LinkStatus::Ok) << selfTestText(report);
    EXPECT_EQ(report.zonesRead, kZoneCount);
    EXPECT_EQ(findingsOf(report, SelfTestFinding::Kind::ReadsDiffer), 0u);
    // An assertion that ends the test, because front() is called on the findings below and must
    // not meet an empty list.
    ASSERT_GT(findingsOf(report, SelfTestFinding::Kind::LinkFailure), 0u);
    EXPECT_EQ(findingsOf(report, SelfTestFinding::Kind::LinkFailure), report.findings.size());
    EXPECT_NE(report.findings.front().text.find("timed out"), std::string::npos)
        << report.findings.front().text;
}

TEST(AdapterSelfTest, StopsWithTheReasonWhenTheAdapterGoes) {
    ControllerRig rig;
    // Exchange 500 comes early in a run of more than 44000, so the adapter goes while most zones
    // are still unread.
    rig.adapter.unplugAtExchange(500);

    const SelfTestReport report = rig.controller.selfTest("zmutool", {}, rig.text);

    EXPECT_NE(report.status, LinkStatus::Ok);
    EXPECT_FALSE(report.reason.empty());
    EXPECT_LT(report.zonesRead, kZoneCount);
    EXPECT_NE(selfTestText(report).find("STOPPED"), std::string::npos);
}

TEST(LinkLogBound, StaysBoundedOverAHundredWholeCassetteCommands) {
    ControllerRig rig;
    rig.adapter.setLogging(false);
    const CassetteImage image = CassetteImage::formatted();
    CassetteSession& session = rig.controller.session();
    // The log keeps command entries and monitor entries under separate capacities, so its size may
    // reach the sum of both.
    const std::size_t bound = LinkLog::kCommandCapacity + LinkLog::kMonitorCapacity;
    for (int command = 0; command < 100; ++command) {
        ASSERT_EQ(session.compareCassette(image, rig.text).status, LinkStatus::Ok);
        ASSERT_LE(session.linkLog().size(), bound);
        session.tick();
        if (command == 0) {
            // The whole of the first command is kept.
            EXPECT_EQ(session.linkLog().snapshot().commandsDropped, 0u);
        }
    }
    // Shows that the limit was really reached. Without this the loop would also pass with a log
    // that never filled up.
    EXPECT_GT(session.linkLog().snapshot().commandsDropped, 0u);
}

}  // namespace
}  // namespace zmu::test
