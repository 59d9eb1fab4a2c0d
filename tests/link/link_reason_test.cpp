// SPDX-License-Identifier: GPL-3.0-or-later
// A failed operation keeps its reason: the exchange that failed and what the system said, in the
// link's last reason and in the link log.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "tests/link/link_rig.h"

namespace zmu::test {
namespace {

enum class Operation { Status, ReadOneBlock, WriteOneBlock };

// One row of the table: a fault, the operation that runs into it, and what the link must say
// afterwards.
struct ReasonCase {
    const char* name;
    Operation operation;
    // Runs after the rig is set up and before the operation, so the numbers given to the fail
    // calls count the operation's own sends, receives or exchanges from 1.
    std::function<void(AdapterEmulator&)> arrange;
    LinkStatus expected;
    // Looked for as a part of the reason, so a row may stop in the middle of the text, as those
    // with an unclosed parenthesis do.
    const char* step;   // what the reason says the link was doing
    // False where each HID call succeeded and the status byte alone told of the failure; the
    // reason's error must then be empty.
    bool systemReason;  // a HID call failed, so the system's reason is given
};

// Runs the operation on block 0 and gives back its status alone; the data read is dropped, as the
// table is about failures. The write stands after the switch so that every path ends in a return.
LinkStatus run(LinkRig& rig, Operation operation) {
    std::array<std::uint8_t, 6400> target{};
    const std::array<std::uint8_t, 256> source{1, 2, 3};
    switch (operation) {
        case Operation::Status:
            return rig.link.QueryStatus();
        case Operation::ReadOneBlock:
            return rig.link.ReadBlocks(0, 1, target.data());
        case Operation::WriteOneBlock:
            break;
    }
    return rig.link.WriteBlocks(0, 1, source.data());
}

class LinkReasonTable : public ::testing::TestWithParam<ReasonCase> {};

// Arranges the fault, runs the operation, then looks for the same reason in two places: the link's
// last reason and the log. The log is attached before the operation so that it holds the failing
// report as well as the closing event.
TEST_P(LinkReasonTable, FailureKeepsTheStepAndTheSystemsReason) {
    const ReasonCase& c = GetParam();
    LinkRig rig;
    LinkLog log;
    rig.link.setLog(&log);
    c.arrange(rig.adapter);

    EXPECT_EQ(run(rig, c.operation), c.expected);

    const LinkReason& reason = rig.link.lastReason();
    EXPECT_NE(reason.step.find(c.step), std::string::npos) << reason.step;
    if (c.systemReason) {
        EXPECT_EQ(reason.error, rig.adapter.lastError());
        // Without this the comparison above would also pass if both errors were empty.
        EXPECT_NE(reason.error.code, 0);
        EXPECT_NE(reason.text().find(reason.error.text), std::string::npos);
        // The failed report is in the log with the reason.
        const LinkLog::Snapshot snapshot = log.snapshot();
        // Looks for a report, not an event: the event that ends the operation carries a status and
        // a text of its own and is checked further down.
        const auto failed = std::find_if(
            snapshot.commands.begin(), snapshot.commands.end(),
            [](const LinkLogEntry& e) { return e.kind != LinkLogEntry::Kind::Event && !e.ok; });
        // Has to stop the test here, since the next line reads through the iterator.
        ASSERT_NE(failed, snapshot.commands.end());
        EXPECT_EQ(failed->error, reason.error);
    } else {
        EXPECT_TRUE(reason.error.empty());
    }
    // The operation's end is logged with its status and reason.
    const LinkLog::Snapshot snapshot = log.snapshot();
    ASSERT_FALSE(snapshot.commands.empty());
    // The closing event is recorded after the operation's reports, so it is the last entry even
    // when the operation broke off early.
    const LinkLogEntry& last = snapshot.commands.back();
    EXPECT_EQ(last.kind, LinkLogEntry::Kind::Event);
    EXPECT_EQ(last.status, statusCode(c.expected));
    EXPECT_NE(last.text.find(c.step), std::string::npos) << last.text;
    // A closed device keeps the reason for the message about it.
    rig.link.CloseDevice();
    EXPECT_EQ(rig.link.lastReason().step, reason.step);
}

// The numbers follow from the order of exchanges. A one-block read sends the status request (1),
// the fetch (2) and chunk requests 0 to 7 (3 to 10), so send 5 asks for chunk 2; receive 1 is the
// status and receive 3 is chunk 1. A one-block write sends the status request (1), chunks 0 to 7
// (2 to 9), the commit (10) and the poll (11), and its receive 2 is the poll's reply. Unplugging
// counts both directions: request, reply, fetch, then chunk request 0 as exchange 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkReasonTable,
    ::testing::Values(
        ReasonCase{"StatusRequestSent", Operation::Status,
                   [](AdapterEmulator& a) { a.failSendNumber(1); }, LinkStatus::LinkFailure,
                   "sending command 5 (status request", true},
        ReasonCase{"StatusReplyReceived", Operation::Status,
                   [](AdapterEmulator& a) { a.failReceiveNumber(1); }, LinkStatus::LinkFailure,
                   "receiving the reply to command 5 (status request", true},
        ReasonCase{"FetchBlockSent", Operation::ReadOneBlock,
                   [](AdapterEmulator& a) { a.failSendNumber(2); }, LinkStatus::LinkFailure,
                   "sending command 4 (fetch block, parameter 0", true},
        ReasonCase{"ReturnChunkSent", Operation::ReadOneBlock,
                   [](AdapterEmulator& a) { a.failSendNumber(5); }, LinkStatus::LinkFailure,
                   "sending command 2 (return chunk, parameter 2", true},
        ReasonCase{"ChunkReceived", Operation::ReadOneBlock,
                   [](AdapterEmulator& a) { a.failReceiveNumber(3); }, LinkStatus::LinkFailure,
                   "receiving the reply to command 2 (return chunk, parameter 1", true},
        ReasonCase{"LoadChunkSent", Operation::WriteOneBlock,
                   [](AdapterEmulator& a) { a.failSendNumber(4); }, LinkStatus::LinkFailure,
                   "sending command 1 (load chunk, parameter 2", true},
        ReasonCase{"CommitSent", Operation::WriteOneBlock,
                   [](AdapterEmulator& a) { a.failSendNumber(10); }, LinkStatus::LinkFailure,
                   "sending command 3 (commit block", true},
        ReasonCase{"PollSent", Operation::WriteOneBlock,
                   [](AdapterEmulator& a) { a.failSendNumber(11); }, LinkStatus::LinkFailure,
                   "sending command 5 (status request", true},
        // A failed poll reply reads as a write error, and still says why.
        ReasonCase{"PollReplyReceived", Operation::WriteOneBlock,
                   [](AdapterEmulator& a) { a.failReceiveNumber(2); }, LinkStatus::WriteError,
                   "receiving the reply to command 5 (status request", true},
        ReasonCase{"UnpluggedMidRead", Operation::ReadOneBlock,
                   [](AdapterEmulator& a) { a.unplugAtExchange(4); }, LinkStatus::LinkFailure,
                   "sending command 2 (return chunk, parameter 0", true},
        ReasonCase{"NoCassette", Operation::ReadOneBlock,
                   [](AdapterEmulator& a) { a.removeCassette(); }, LinkStatus::NoCassette,
                   "status byte 0x00 says no cassette", false},
        ReasonCase{"CommitRefused", Operation::WriteOneBlock,
                   [](AdapterEmulator& a) { a.failWriteAtBlock(0); }, LinkStatus::WriteError,
                   "after committing block 0 the status byte 0x05 says the write failed", false}),
    CaseName());

TEST(LinkReason, NoDeviceGivesWhyDiscoveryFoundNone) {
    AdapterEmulator adapter;
    // The adapter is still listed but refuses to open, so discovery fails with a system error to
    // report. The link is built by hand because discovery itself is under test.
    adapter.setOpenFails(AdapterEmulator::kAdapterPath, true);
    SteppingLinkClock clock;
    Uusb link(adapter, clock);
    link.LoadHidLibrary();
    EXPECT_EQ(link.FindDevice(), LinkStatus::LinkFailure);
    EXPECT_NE(link.lastReason().step.find("cannot be opened"), std::string::npos);
    EXPECT_EQ(link.lastReason().error.text, adapter.lastError().text);

    // With no handle the status changes from LinkFailure to NoDevice and the step is replaced, but
    // the error from the failed discovery stays, so the message can still tell why there is no
    // adapter.
    EXPECT_EQ(link.QueryStatus(), LinkStatus::NoDevice);
    EXPECT_EQ(link.lastReason().step, "no adapter is open");
    EXPECT_NE(link.lastReason().error.text.find("Permission denied"), std::string::npos);
}

TEST(LinkReason, SuccessClearsTheReason) {
    LinkRig rig;
    // Fails the first send only. The link keeps its handle after the failure, so the second query
    // succeeds without a new discovery.
    rig.adapter.failSendNumber(1);
    ASSERT_EQ(rig.link.QueryStatus(), LinkStatus::LinkFailure);
    // Makes sure there is a reason to clear, or the last check would prove nothing.
    ASSERT_FALSE(rig.link.lastReason().empty());
    EXPECT_EQ(rig.link.QueryStatus(), LinkStatus::Ok);
    EXPECT_TRUE(rig.link.lastReason().empty());
}

}  // namespace
}  // namespace zmu::test
