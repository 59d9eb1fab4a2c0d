// SPDX-License-Identifier: GPL-3.0-or-later
// How every transfer ends, whichever way it goes: exactly one pause, after its last exchange, and
// a progress count after each block that completed, never for one that failed.
#include <gtest/gtest.h>

#include <functional>

#include "tests/link/link_rig.h"

namespace zmu::test {
namespace {

// Runs one write or read starting at block 100 for each table row and checks in what order its
// exchanges, progress calls and pause happen. The emulator's exchange hook, the clock's pause hook
// and the progress callback all append to one shared event list, so comparing that list with the
// row's checks order and number together. The status returned and the length of the pause are
// checked beside it. A last test shows that status requests and discovery outside a transfer leave
// the clock alone.
enum class Direction { Write, Read };

struct EndCase {
    const char* name;
    Direction direction;
    // Zero and negative counts are allowed and have their own outcomes. Writes take their data
    // from a source of three blocks, so a row must not ask for more than 3.
    int count;
    // Gets the whole rig because some rows close the link's device. Exchange numbers in the rows
    // start at the opening query: 3 + 22 + 4 = 29 is the fifth load of the third written block,
    // which starts at 25. For reads, 3 + 17 + 5 = 25 is the chunk 2 request of the second block,
    // which starts at 20, and 3 + 17 * 3 = 54 is the confirming send. Receive 1 + 8 * 3 + 1 = 26
    // is the confirming reply.
    std::function<void(LinkRig&)> arrange;
    LinkStatus expected;
    // What happened, in order: "exchanges" for a run of exchanges with the adapter, "done n" for
    // a progress call, "pause" for a pause of the link clock.
    std::vector<std::string> events;
};

class TransferEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(TransferEnd, PausesOnceAfterTheLastExchangeAndCountsOnlyCompletedBlocks) {
    const EndCase& c = GetParam();
    LinkRig rig;
    // Fills blocks 100 to 102 in the emulator directly, so reads have data and no transfer runs
    // before the one under test.
    rig.adapter.writeBytes(100, patternBlocks(3, 44));
    c.arrange(rig);
    rig.adapter.clearLog();

    std::vector<std::string> events;
    // Called for each exchange, but a run is kept as one entry until a progress call or a pause
    // ends it. So the opening query merges with the first block, and in a read the confirming
    // request merges with the last block, whose "done" comes after it. The hook is set after
    // arrange, so nothing done there is recorded.
    rig.adapter.setExchangeHook([&](int) {
        if (events.empty() || events.back() != "exchanges") {
            events.push_back("exchanges");
        }
    });
    // Pauses go into the same list as the exchanges, which is what shows that the pause comes
    // last.
    rig.clock.onPause = [&] { events.push_back("pause"); };
    const BlockProgress progress = [&](int blocksDone) {
        events.push_back("done " + std::to_string(blocksDone));
    };

    const std::vector<std::uint8_t> source = patternBlocks(3, 45);
    // A successful read clears 6400 bytes even for a count of 0, so a target of just three blocks,
    // 768 bytes, would be too small.
    std::vector<std::uint8_t> target(6400);
    const LinkStatus status = c.direction == Direction::Write
                                  ? rig.link.WriteBlocks(100, c.count, source.data(), progress)
                                  : rig.link.ReadBlocks(100, c.count, target.data(), progress);

    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(rig.link.lastStatus(), c.expected);
    EXPECT_EQ(events, c.events);
    // Comparing the whole vector fixes both the number of pauses, one, and its length. LinkRig
    // does not empty this list, so a pause during its setup would fail the check too.
    EXPECT_EQ(rig.clock.pauses, std::vector<std::chrono::milliseconds>{kPauseAfterTransfer});
}

// Exchange numbers: 1-2 the opening query; a written block takes 11 when the adapter is not busy
// (8 loads, the commit, one poll), a read block 17 (the fetch, 8 requests and replies), and a read
// ends with 2 more for the confirming status request. Sends and receives count separately.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferEnd,
    ::testing::Values(
        EndCase{"WriteSucceeds",
                Direction::Write,
                3,
                [](LinkRig&) {},
                LinkStatus::Ok,
                {"exchanges", "done 1", "exchanges", "done 2", "exchanges", "done 3", "pause"}},
        EndCase{"WriteOfNoBlocks",
                Direction::Write,
                0,
                [](LinkRig&) {},
                LinkStatus::Ok,
                {"exchanges", "pause"}},
        EndCase{"WriteWithANegativeCount",
                Direction::Write,
                -1,
                [](LinkRig&) {},
                LinkStatus::LinkFailure,
                {"exchanges", "pause"}},
        EndCase{"WriteErrorOnTheSecondBlock",
                Direction::Write,
                3,
                [](LinkRig& r) { r.adapter.failWriteAtBlock(101); },
                LinkStatus::WriteError,
                {"exchanges", "done 1", "exchanges", "pause"}},
        EndCase{"WriteUnpluggedInTheThirdBlock",
                Direction::Write,
                3,
                [](LinkRig& r) { r.adapter.unplugAtExchange(3 + 22 + 4); },
                LinkStatus::LinkFailure,
                {"exchanges", "done 1", "exchanges", "done 2", "exchanges", "pause"}},
        EndCase{"WriteCommitThatNeverFinishes",
                Direction::Write,
                2,
                [](LinkRig& r) { r.adapter.setBusyForever(true); },
                LinkStatus::WriteError,
                {"exchanges", "pause"}},
        EndCase{"WriteWithoutADevice",
                Direction::Write,
                3,
                [](LinkRig& r) { r.link.CloseDevice(); },
                LinkStatus::NoDevice,
                {"pause"}},
        EndCase{"WriteWithoutACassette",
                Direction::Write,
                3,
                [](LinkRig& r) { r.adapter.removeCassette(); },
                LinkStatus::NoCassette,
                {"exchanges", "pause"}},
        EndCase{"WriteWhoseOpeningReceiveFails",
                Direction::Write,
                3,
                [](LinkRig& r) { r.adapter.failReceiveNumber(1); },
                LinkStatus::LinkFailure,
                {"exchanges", "pause"}},
        EndCase{"ReadSucceeds",
                Direction::Read,
                3,
                [](LinkRig&) {},
                LinkStatus::Ok,
                {"exchanges", "done 1", "exchanges", "done 2", "exchanges", "done 3", "pause"}},
        EndCase{"ReadOfNoBlocks",
                Direction::Read,
                0,
                [](LinkRig&) {},
                LinkStatus::Ok,
                {"exchanges", "pause"}},
        EndCase{"ReadWithANegativeCount",
                Direction::Read,
                -3,
                [](LinkRig&) {},
                LinkStatus::LinkFailure,
                {"exchanges", "pause"}},
        EndCase{"ReadUnpluggedInTheSecondBlock",
                Direction::Read,
                3,
                [](LinkRig& r) { r.adapter.unplugAtExchange(3 + 17 + 5); },
                LinkStatus::LinkFailure,
                {"exchanges", "done 1", "exchanges", "pause"}},
        EndCase{"ReadFindsTheCassettePulledAtTheEnd",
                Direction::Read,
                3,
                [](LinkRig& r) { r.adapter.removeCassetteAtExchange(3 + 17 * 3); },
                LinkStatus::NoCassette,
                {"exchanges", "done 1", "exchanges", "done 2", "exchanges", "pause"}},
        EndCase{"ReadWhoseConfirmingReceiveFails",
                Direction::Read,
                3,
                [](LinkRig& r) { r.adapter.failReceiveNumber(1 + 8 * 3 + 1); },
                LinkStatus::LinkFailure,
                {"exchanges", "done 1", "exchanges", "done 2", "exchanges", "pause"}},
        EndCase{"ReadWithoutADevice",
                Direction::Read,
                3,
                [](LinkRig& r) { r.link.CloseDevice(); },
                LinkStatus::NoDevice,
                {"pause"}},
        EndCase{"ReadWithoutACassette",
                Direction::Read,
                3,
                [](LinkRig& r) { r.adapter.removeCassette(); },
                LinkStatus::NoCassette,
                {"exchanges", "pause"}},
        EndCase{"ReadWhoseOpeningSendFails",
                Direction::Read,
                3,
                [](LinkRig& r) { r.adapter.failSendNumber(1); },
                LinkStatus::LinkFailure,
                {"exchanges", "pause"}}),
    CaseName{});

// A plain status request and discovery are no transfers: they never pause.
TEST(TransferEnd, StatusRequestsAndDiscoveryDoNotPause) {
    LinkRig rig;
    ASSERT_EQ(rig.link.QueryStatus(), LinkStatus::Ok);
    rig.link.CloseDevice();
    ASSERT_EQ(rig.link.QueryStatus(), LinkStatus::NoDevice);
    ASSERT_EQ(rig.link.FindDevice(), LinkStatus::Ok);
    // The list also covers the discovery in LinkRig's constructor, which does not empty it.
    EXPECT_TRUE(rig.clock.pauses.empty());
}

}  // namespace
}  // namespace zmu::test
