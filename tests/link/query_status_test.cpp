// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "tests/link/link_rig.h"

namespace zmu::test {
namespace {

// Checks that one status request yields the right link status and puts the right bytes on the
// wire. Each table row arranges the emulator, then one shared test calls QueryStatus once and
// compares its result, lastStatus and the emulator's log. The single tests after the table cover a
// link with no device and the report bytes, including those left behind by an earlier call or
// transfer.
struct QueryCase {
    const char* name;
    std::function<void(AdapterEmulator&)> arrange;
    LinkStatus expected;
    // Log lines in order: "S 5 0" is a sent command 5 with parameter 0, "R 1" a reply with status
    // byte 1, and "!" marks an exchange that failed. A failed send has no "R" line after it.
    std::vector<std::string> exchanges;
};

class QueryStatusTable : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryStatusTable, ReturnsAndKeepsTheStatusOfOneRequest) {
    const QueryCase& c = GetParam();
    LinkRig rig;
    c.arrange(rig.adapter);
    EXPECT_EQ(rig.link.QueryStatus(), c.expected);
    EXPECT_EQ(rig.link.lastStatus(), c.expected);
    EXPECT_EQ(describe(rig.adapter.log()), c.exchanges);
    // The status request never closes the handle; dropping it is the monitor's business.
    EXPECT_TRUE(rig.link.hasDevice());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryStatusTable,
    ::testing::Values(
        QueryCase{"CassettePresent", [](AdapterEmulator&) {}, LinkStatus::Ok, {"S 5 0", "R 1"}},
        QueryCase{"NoCassette",
                  [](AdapterEmulator& a) { a.removeCassette(); },
                  LinkStatus::NoCassette,
                  {"S 5 0", "R 0"}},
        QueryCase{"LastCommitFailedButCassettePresent",
                  [](AdapterEmulator& a) {
                      // Bit 2 alone does not make the status request fail.
                      a.failWriteAtBlock(9);
                      // The commit goes through a handle of its own, not through the link, so the
                      // link's outgoing report keeps parameter 0 and the row still expects "S 5
                      // 0".
                      Uusb::Report r{};
                      r[kReportCommandOffset] = kCmdCommitBlock;
                      r[kReportParameterOffset] = 9;
                      const HidHandle h = a.open(AdapterEmulator::kAdapterPath);
                      a.sendFeatureReport(h, r.data(), r.size());
                      a.close(h);
                      // Drops the commit, so the log holds only the request under test.
                      a.clearLog();
                  },
                  LinkStatus::Ok,
                  {"S 5 0", "R 5"}},
        QueryCase{"SendFails",
                  [](AdapterEmulator& a) { a.failSendNumber(1); },
                  LinkStatus::LinkFailure,
                  {"S! 5 0"}},
        QueryCase{"ReceiveFails",
                  [](AdapterEmulator& a) { a.failReceiveNumber(1); },
                  LinkStatus::LinkFailure,
                  {"S 5 0", "R!"}},
        QueryCase{"AdapterUnplugged",
                  [](AdapterEmulator& a) { a.unplug(); },
                  LinkStatus::LinkFailure,
                  {"S! 5 0"}}),
    CaseName{});

TEST(QueryStatus, WithoutADeviceIsNoDeviceAndSendsNothing) {
    AdapterEmulator adapter;
    SteppingLinkClock clock;
    Uusb link(adapter, clock);
    // The library is loaded but FindDevice is not called, so the link has no handle to send on.
    link.LoadHidLibrary();
    adapter.clearLog();

    EXPECT_EQ(link.QueryStatus(), LinkStatus::NoDevice);
    EXPECT_EQ(link.lastStatus(), LinkStatus::NoDevice);
    EXPECT_TRUE(adapter.log().empty());
}

TEST(QueryStatus, ReportCarriesCommandFiveAfterReportIdZero) {
    LinkRig rig;
    ASSERT_EQ(rig.link.QueryStatus(), LinkStatus::Ok);
    // One sent report and one received; the rig emptied the recorder, so index 0 is the request.
    ASSERT_EQ(rig.wire.reports.size(), 2u);
    Uusb::Report expected{};
    expected[1] = 5;
    EXPECT_EQ(rig.wire.reports[0].bytes, expected);
    EXPECT_EQ(rig.link.incomingReport()[0], 0);
    EXPECT_EQ(rig.link.incomingReport()[kReportStatusOffset], kStatusBitPresent);
}

TEST(QueryStatus, FailedReceiveLeavesThePresetFiveInTheStatusByte) {
    LinkRig rig;
    rig.adapter.removeCassette();
    ASSERT_EQ(rig.link.QueryStatus(), LinkStatus::NoCassette);  // status byte now 0
    rig.adapter.failReceiveNumber(1);
    // The preset 5 has the present bit set, so this result must come from the failed receive and
    // not from the byte.
    EXPECT_EQ(rig.link.QueryStatus(), LinkStatus::LinkFailure);
    EXPECT_EQ(rig.link.incomingReport()[kReportStatusOffset], 5);
}

TEST(QueryStatus, ParameterAndDataGoOutAsTheLastTransferLeftThem) {
    LinkRig rig;
    const std::vector<std::uint8_t> block = patternBlocks(1, 40);
    ASSERT_EQ(rig.link.WriteBlocks(0x1234, 1, block.data()), LinkStatus::Ok);
    // Without this, sent().at(0) would be the write's opening status request.
    rig.wire.reports.clear();
    rig.adapter.clearLog();

    ASSERT_EQ(rig.link.QueryStatus(), LinkStatus::Ok);
    const Uusb::Report sent = rig.wire.sent().at(0);
    EXPECT_EQ(sent[1], 5);
    EXPECT_EQ(sent[2], 0);
    // The commit's block number and the last chunk loaded are still in the report.
    EXPECT_EQ(sent[3], 0x34);
    EXPECT_EQ(sent[4], 0x12);
    // The last chunk is number 7, bytes 7 * 32 = 224 to 255 of the block.
    EXPECT_TRUE(std::equal(block.begin() + 224, block.end(), sent.begin() + kReportDataOffset));
    EXPECT_TRUE(std::all_of(sent.begin() + 37, sent.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace zmu::test
