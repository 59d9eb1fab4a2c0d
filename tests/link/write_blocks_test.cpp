// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "tests/link/link_rig.h"

namespace zmu::test {
namespace {

using namespace std::chrono_literals;

TEST(WriteBlocks, OneBlockLoadsEightChunksCommitsAndPolls) {
    LinkRig rig;
    const std::vector<std::uint8_t> block = patternBlocks(1, 3);
    ASSERT_EQ(rig.link.WriteBlocks(777, 1, block.data()), LinkStatus::Ok);

    EXPECT_EQ(describe(rig.adapter.log()),
              joined({statusExchange(0, 1), writeExchanges(777), statusExchange(777, 1)}));

    const std::vector<Uusb::Report> sent = rig.wire.sent();
    ASSERT_EQ(sent.size(), 11u);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        Uusb::Report expected{};
        expected[1] = kCmdLoadChunk;
        expected[3] = static_cast<std::uint8_t>(k);
        std::copy(block.begin() + 32 * k, block.begin() + 32 * k + 32, expected.begin() + 5);
        EXPECT_EQ(sent[1 + k], expected);
    }
    // The commit and the poll carry the block number (777 = 0x0309) and the last chunk again.
    for (int i : {9, 10}) {
        Uusb::Report expected = sent[8];
        expected[1] = static_cast<std::uint8_t>(i == 9 ? kCmdCommitBlock : kCmdStatus);
        expected[3] = 0x09;
        expected[4] = 0x03;
        EXPECT_EQ(sent[i], expected) << "report " << i;
    }
    EXPECT_EQ(rig.adapter.committedBlocks(), std::vector<std::uint16_t>{777});
    EXPECT_EQ(rig.adapter.readBytes(777, 1), block);
}

TEST(WriteBlocks, ZoneLandsBlockByBlockAtItsAddress) {
    LinkRig rig;
    const std::vector<std::uint8_t> zone = patternBlocks(16, 11);
    ASSERT_EQ(rig.link.WriteBlocks(25 * 79, 16, zone.data()), LinkStatus::Ok);
    std::vector<std::uint16_t> expected;
    for (std::uint16_t b = 1975; b <= 1990; ++b) {
        expected.push_back(b);
    }
    EXPECT_EQ(rig.adapter.committedBlocks(), expected);
    EXPECT_EQ(rig.adapter.readBytes(1975, 16), zone);
    EXPECT_EQ(rig.adapter.readBytes(1991, 1), std::vector<std::uint8_t>(256, 0));
}

// How a write ends when something goes wrong in the middle, on zone 2 (blocks 50 to 65).
struct WriteFault {
    const char* name;
    std::function<void(AdapterEmulator&)> arrange;
    LinkStatus expected;
    std::vector<std::uint16_t> committed;  // blocks that reached the cassette
    int blocksSent;                        // blocks whose exchanges began
};

class WriteFaults : public ::testing::TestWithParam<WriteFault> {};

TEST_P(WriteFaults, EndTheTransferWithTheBlocksBeforeWritten) {
    const WriteFault& c = GetParam();
    LinkRig rig;
    c.arrange(rig.adapter);
    const std::vector<std::uint8_t> zone = patternBlocks(16, 5);
    EXPECT_EQ(rig.link.WriteBlocks(50, 16, zone.data(), rig.recordProgress()), c.expected);
    EXPECT_EQ(rig.link.lastStatus(), c.expected);
    EXPECT_EQ(rig.adapter.committedBlocks(), c.committed);
    // The last block sent is the one that failed: it is never counted as done.
    EXPECT_EQ(rig.progressCalls, blocksDone(c.blocksSent - 1));

    int loadsOfChunkZero = 0;
    for (const Command& command : rig.adapter.sentCommands()) {
        loadsOfChunkZero += command == Command{kCmdLoadChunk, 0};
    }
    EXPECT_EQ(loadsOfChunkZero, c.blocksSent);
    for (std::uint16_t block : c.committed) {
        EXPECT_EQ(rig.adapter.readBytes(block, 1),
                  std::vector<std::uint8_t>(zone.begin() + 256 * (block - 50),
                                            zone.begin() + 256 * (block - 49)));
    }
    // The block that failed was not written.
    EXPECT_EQ(rig.adapter.readBytes(50 + static_cast<int>(c.committed.size()), 1),
              std::vector<std::uint8_t>(256, 0));
    // Transfers never drop the handle themselves.
    EXPECT_TRUE(rig.link.hasDevice());
}

// Exchange numbers inside a write: 1-2 the opening query, then per block 8 loads, the commit and
// one poll (send, receive) when the adapter is not busy: 11 exchanges, so block b starts at 3 +
// 11b.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFaults,
    ::testing::Values(
        WriteFault{"WriteErrorOnTheThirdBlock",
                   [](AdapterEmulator& a) { a.failWriteAtBlock(52); },
                   LinkStatus::WriteError,
                   {50, 51},
                   3},
        WriteFault{"CassettePulledDuringTheSecondCommit",
                   [](AdapterEmulator& a) { a.removeCassetteAtExchange(3 + 11 + 8); },
                   LinkStatus::NoCassette,
                   {50},
                   2},
        WriteFault{"StatusReceiveFailsInThePoll",
                   // The second block's poll; the preset 5 reads as present with a failed commit.
                   [](AdapterEmulator& a) { a.failReceiveNumber(3); },
                   LinkStatus::WriteError,
                   {50, 51},
                   2},
        WriteFault{"LoadSendFails",
                   [](AdapterEmulator& a) { a.failSendNumber(1 + 9 + 4); },
                   LinkStatus::LinkFailure,
                   {50},
                   2},
        WriteFault{"CommitSendFails",
                   [](AdapterEmulator& a) { a.failSendNumber(1 + 9); },
                   LinkStatus::LinkFailure,
                   {},
                   1},
        WriteFault{"UnplugMidBlock",
                   [](AdapterEmulator& a) { a.unplugAtExchange(3 + 22 + 5); },
                   LinkStatus::LinkFailure,
                   {50, 51},
                   3}),
    CaseName{});

TEST(WriteBlocks, ReceiveFailingInThePollIsAWriteErrorNotALinkFailure) {
    LinkRig rig;
    rig.adapter.failReceiveNumber(2);
    const std::vector<std::uint8_t> block = patternBlocks(1);
    EXPECT_EQ(rig.link.WriteBlocks(4, 1, block.data()), LinkStatus::WriteError);
    EXPECT_EQ(describe(rig.adapter.log()),
              joined({statusExchange(0, 1), writeExchanges(4), {"S 5 4", "R!"}}));
}

TEST(WriteBlocks, BusyThreeTimesThenReadyCountsAfterTheFourthStatusRequest) {
    LinkRig rig;
    rig.adapter.setBusyPolls(3);
    const std::vector<std::uint8_t> blocks = patternBlocks(2);
    ASSERT_EQ(rig.link.WriteBlocks(10, 2, blocks.data()), LinkStatus::Ok);
    EXPECT_EQ(describe(rig.adapter.log()),
              joined({statusExchange(0, 1), writeExchanges(10), statusExchange(10, 3),
                      statusExchange(10, 3), statusExchange(10, 3), statusExchange(10, 1),
                      writeExchanges(11), statusExchange(11, 3), statusExchange(11, 3),
                      statusExchange(11, 3), statusExchange(11, 1)}));
    EXPECT_EQ(rig.adapter.readBytes(10, 2), blocks);
}

// A failed send in the poll leaves nothing that confirms the commit: whatever the last status byte
// said, the transfer ends as a link failure and no further block is sent.
TEST(WriteBlocks, FailedPollSendEndsTheTransferAsALinkFailure) {
    struct Case {
        const char* name;
        int busyPolls;
        int failingSend;
    };
    // Opening send 1, loads 2-9, commit 10, first poll send 11.
    for (const Case& c : {Case{"FirstPollSend", 0, 11}, Case{"SendAfterABusyReply", 1, 12}}) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        const std::vector<std::uint8_t> blocks = patternBlocks(2, 21);
        rig.adapter.setBusyPolls(c.busyPolls);
        rig.adapter.failSendNumber(c.failingSend);
        EXPECT_EQ(rig.link.WriteBlocks(30, 2, blocks.data()), LinkStatus::LinkFailure);
        EXPECT_EQ(rig.link.lastStatus(), LinkStatus::LinkFailure);
        const auto commands = rig.adapter.sentCommands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), Command{kCmdLoadChunk, 0}), 1);
    }
}

TEST(WriteBlocks, BlockNumbersPast65535GoOutAsTheirLow16Bits) {
    LinkRig rig;
    const std::vector<std::uint8_t> blocks = patternBlocks(3);
    ASSERT_EQ(rig.link.WriteBlocks(65534, 3, blocks.data()), LinkStatus::Ok);
    EXPECT_EQ(rig.adapter.committedBlocks(), (std::vector<std::uint16_t>{65534, 65535, 0}));
    EXPECT_EQ(rig.adapter.readBytes(0, 1),
              std::vector<std::uint8_t>(blocks.begin() + 512, blocks.end()));
}

TEST(WriteBlocks, CountZeroAsksForStatusOnlyAndSucceeds) {
    LinkRig rig;
    EXPECT_EQ(rig.link.WriteBlocks(0, 0, nullptr), LinkStatus::Ok);
    EXPECT_EQ(describe(rig.adapter.log()), statusExchange(0, 1));
}

TEST(WriteBlocks, NegativeCountSendsNothingAfterTheStatusRequestAndFails) {
    LinkRig rig;
    EXPECT_EQ(rig.link.WriteBlocks(0, -1, nullptr), LinkStatus::LinkFailure);
    EXPECT_EQ(describe(rig.adapter.log()), statusExchange(0, 1));
}

TEST(WriteBlocks, OpeningStatusOtherThanReadyEndsBeforeAnyBlock) {
    struct Case {
        const char* name;
        std::function<void(LinkRig&)> arrange;
        LinkStatus expected;
        std::vector<std::string> exchanges;
    };
    const std::vector<Case> cases{
        {"NoCassette", [](LinkRig& r) { r.adapter.removeCassette(); }, LinkStatus::NoCassette,
         statusExchange(0, 0)},
        {"NoDevice",
         [](LinkRig& r) {
             r.link.CloseDevice();
             r.adapter.clearLog();
         },
         LinkStatus::NoDevice,
         {}},
        {"OpeningSendFails",
         [](LinkRig& r) { r.adapter.failSendNumber(1); },
         LinkStatus::LinkFailure,
         {"S! 5 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        c.arrange(rig);
        const std::vector<std::uint8_t> blocks = patternBlocks(16);
        EXPECT_EQ(rig.link.WriteBlocks(0, 16, blocks.data()), c.expected);
        EXPECT_EQ(describe(rig.adapter.log()), c.exchanges);
    }
}

// The write poll is bounded by time since the commit, not by a count of polls.
TEST(WritePollLimit, CommitThatNeverFinishesEndsAsAWriteErrorAfterTheLimit) {
    LinkRig rig;
    rig.adapter.setBusyForever(true);
    rig.clock.step = 1s;
    const std::vector<std::uint8_t> blocks = patternBlocks(2);
    const auto start = rig.clock.current;

    EXPECT_EQ(rig.link.WriteBlocks(40, 2, blocks.data()), LinkStatus::WriteError);
    EXPECT_GE(rig.clock.current - start, kWritePollLimit);
    EXPECT_TRUE(rig.adapter.committedBlocks().empty());
    EXPECT_TRUE(rig.link.hasDevice());
    // One block only: the second is never sent.
    const auto commands = rig.adapter.sentCommands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), Command{kCmdCommitBlock, 40}), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), Command{kCmdLoadChunk, 0}), 1);
    EXPECT_GT(std::count(commands.begin(), commands.end(), Command{kCmdStatus, 40}), 1);
}

TEST(WritePollLimit, SlowCommitsWithinTheLimitSucceed) {
    struct Case {
        const char* name;
        int busyPolls;
        std::chrono::milliseconds step;
    };
    // Each block stays busy for under five seconds while the whole write takes longer; and many
    // quick polls are no reason to give up.
    for (const Case& c : {Case{"SlowBlocks", 3, 1s}, Case{"JustUnderTheLimit", 1, 4999ms},
                          Case{"ManyQuickPolls", 2000, 1ms}}) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        rig.adapter.setBusyPolls(c.busyPolls);
        rig.clock.step = c.step;
        const std::vector<std::uint8_t> blocks = patternBlocks(3, 77);
        EXPECT_EQ(rig.link.WriteBlocks(100, 3, blocks.data()), LinkStatus::Ok);
        EXPECT_EQ(rig.adapter.readBytes(100, 3), blocks);
    }
}

}  // namespace
}  // namespace zmu::test
