// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/link/link_rig.h"

namespace zmu::test {
namespace {

// Checks ReadBlocks by its exchanges, its status, its progress counts and the bytes it leaves in
// the target. Targets start out filled with 0xEE, so the tests can tell apart bytes that were
// read, bytes cleared to zero up to 6400, and bytes past that which must stay as they were. Single
// tests cover counts, block numbers and the opening status; two tables then break the link or pull
// the cassette at a chosen exchange, during the blocks or at the confirming request.
constexpr std::uint8_t kUntouched = 0xEE;

// 8192 bytes leave 1792 past the 6400 that a read clears, which is where a write beyond them would
// show.
std::vector<std::uint8_t> freshTarget() {
    return std::vector<std::uint8_t>(8192, kUntouched);
}

bool allZero(std::vector<std::uint8_t>::const_iterator from,
             std::vector<std::uint8_t>::const_iterator to) {
    return std::all_of(from, to, [](std::uint8_t b) { return b == 0; });
}

bool untouchedFrom(const std::vector<std::uint8_t>& target, long offset) {
    return std::all_of(target.begin() + offset, target.end(),
                       [](std::uint8_t b) { return b == kUntouched; });
}

TEST(ReadBlocks, OneBlockFetchesTakesEightChunksThenConfirmsTheCassette) {
    LinkRig rig;
    const std::vector<std::uint8_t> block = patternBlocks(1, 13);
    rig.adapter.writeBytes(0x0A0B, block);
    std::vector<std::uint8_t> target = freshTarget();

    ASSERT_EQ(rig.link.ReadBlocks(0x0A0B, 1, target.data()), LinkStatus::Ok);
    EXPECT_EQ(describe(rig.adapter.log()),
              joined({statusExchange(0, 1), readExchanges(0x0A0B), confirmingExchange(1)}));

    const std::vector<Uusb::Report> sent = rig.wire.sent();
    // 1 opening status, 1 fetch, 8 chunk requests and 1 confirming status make 11.
    ASSERT_EQ(sent.size(), 11u);
    // Whole reports are compared, so every byte not set here must be zero. Block 0x0A0B goes out
    // low byte first: 0x0B, then 0x0A.
    Uusb::Report fetch{};
    fetch[1] = kCmdFetchBlock;
    fetch[3] = 0x0B;
    fetch[4] = 0x0A;
    EXPECT_EQ(sent[1], fetch);
    for (int k = 0; k < kChunksPerBlock; ++k) {
        Uusb::Report chunkRequest{};
        chunkRequest[1] = kCmdReturnChunk;
        chunkRequest[3] = static_cast<std::uint8_t>(k);
        // sent[0] is the opening status and sent[1] the fetch, so chunk 0 is sent[2] and chunk 7
        // is sent[9].
        EXPECT_EQ(sent[2 + k], chunkRequest) << "chunk " << k;
    }
    Uusb::Report confirm{};
    confirm[1] = kCmdStatus;
    confirm[3] = kChunksPerBlock - 1;
    EXPECT_EQ(sent[10], confirm);

    EXPECT_TRUE(std::equal(block.begin(), block.end(), target.begin()));
    // The first 6400 bytes are cleared whatever the count; the rest is left alone.
    EXPECT_TRUE(allZero(target.begin() + kBlockBytes, target.begin() + 6400));
    EXPECT_TRUE(untouchedFrom(target, 6400));
}

TEST(ReadBlocks, CatalogAndZonesComeFromTheirBlocks) {
    LinkRig rig;
    const std::vector<std::uint8_t> catalog = patternBlocks(10, 50);
    const std::vector<std::uint8_t> zone = patternBlocks(16, 60);
    rig.adapter.writeBytes(2000, catalog);
    // Zone blocks run from 1975 to 1990 and catalog blocks from 2000 to 2009, so the two do not
    // overlap in the emulator.
    rig.adapter.writeBytes(25 * 79, zone);

    std::vector<std::uint8_t> target = freshTarget();
    ASSERT_EQ(rig.link.ReadBlocks(2000, 10, target.data()), LinkStatus::Ok);
    EXPECT_TRUE(std::equal(catalog.begin(), catalog.end(), target.begin()));
    // The same target is used again: the zone's 4096 bytes must replace the catalog's 2560.
    ASSERT_EQ(rig.link.ReadBlocks(25 * 79, 16, target.data()), LinkStatus::Ok);
    EXPECT_TRUE(std::equal(zone.begin(), zone.end(), target.begin()));
    // What the catalog left past the zone is cleared by the zone read.
    EXPECT_TRUE(allZero(target.begin() + 4096, target.begin() + 6400));
}

TEST(ReadBlocks, CountZeroClears6400BytesAndMakesNoConfirmingRequest) {
    LinkRig rig;
    std::vector<std::uint8_t> target = freshTarget();
    EXPECT_EQ(rig.link.ReadBlocks(0, 0, target.data()), LinkStatus::Ok);
    EXPECT_EQ(describe(rig.adapter.log()), statusExchange(0, 1));
    // With the next check this places the zeros: the last 1792 bytes hold 0xEE, so the 6400 zeros
    // must be the first 6400 bytes.
    EXPECT_EQ(std::count(target.begin(), target.end(), 0), 6400);
    EXPECT_TRUE(untouchedFrom(target, 6400));
}

TEST(ReadBlocks, NegativeCountSendsNothingAfterTheStatusRequestAndFails) {
    LinkRig rig;
    std::vector<std::uint8_t> target = freshTarget();
    // The opening status still goes out and succeeds; no fetch follows it, and there is no
    // confirming request.
    EXPECT_EQ(rig.link.ReadBlocks(0, -3, target.data()), LinkStatus::LinkFailure);
    EXPECT_EQ(describe(rig.adapter.log()), statusExchange(0, 1));
}

TEST(ReadBlocks, BlockNumbersPast65535GoOutAsTheirLow16Bits) {
    LinkRig rig;
    const std::vector<std::uint8_t> blocks = patternBlocks(2, 90);
    // The second block is 65536, whose low 16 bits are 0, so the pattern's second half is stored
    // at block 0.
    rig.adapter.writeBytes(65535, {blocks.begin(), blocks.begin() + kBlockBytes});
    rig.adapter.writeBytes(0, {blocks.begin() + kBlockBytes, blocks.end()});
    std::vector<std::uint8_t> target = freshTarget();
    ASSERT_EQ(rig.link.ReadBlocks(65535, 2, target.data()), LinkStatus::Ok);
    EXPECT_EQ(describe(rig.adapter.log()), joined({statusExchange(0, 1), readExchanges(65535),
                                                   readExchanges(0), confirmingExchange(1)}));
    EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), target.begin()));
}

TEST(ReadBlocks, OpeningStatusOtherThanReadyLeavesTheTargetUntouched) {
    struct Case {
        const char* name;
        std::function<void(LinkRig&)> arrange;
        LinkStatus expected;
    };
    const std::vector<Case> cases{
        {"NoCassette", [](LinkRig& r) { r.adapter.removeCassette(); }, LinkStatus::NoCassette},
        {"NoDevice", [](LinkRig& r) { r.link.CloseDevice(); }, LinkStatus::NoDevice},
        {"OpeningReceiveFails", [](LinkRig& r) { r.adapter.failReceiveNumber(1); },
         LinkStatus::LinkFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        c.arrange(rig);
        rig.adapter.clearLog();
        std::vector<std::uint8_t> target = freshTarget();
        EXPECT_EQ(rig.link.ReadBlocks(0, 16, target.data()), c.expected);
        // The target is cleared only once the opening status is Ok, so here even the first byte is
        // still 0xEE.
        EXPECT_EQ(target, freshTarget());
        EXPECT_LE(rig.adapter.sentCommands().size(), 1u);
    }
}

// The adapter goes away in the middle of reading a zone (blocks 0 to 15). Exchanges: 1-2 the
// opening query, then per block a fetch and eight send/receive pairs (17), so block b starts at
// 3 + 17b and its chunk k request at 4 + 17b + 2k; the confirming request follows block 15, at 275.
struct UnplugPoint {
    const char* name;
    int exchange;
    // Whole blocks plus the chunks whose replies came in. Failing at chunk 3 of block 1 gives 256
    // + 3 * 32 = 352, whether its request or its reply fails, since data comes only with the
    // reply.
    std::size_t bytesArrived;
    // All 16 blocks can have arrived while only 15 count: a failure at the confirming request
    // leaves the last one unreported.
    int blocksReported;  // progress: the blocks read before the failure, and confirmed
};

class ReadUnplugged : public ::testing::TestWithParam<UnplugPoint> {};

TEST_P(ReadUnplugged, KeepsWhatArrivedAndZerosUpTo6400) {
    const UnplugPoint& c = GetParam();
    LinkRig rig;
    const std::vector<std::uint8_t> zone = patternBlocks(16, 33);
    rig.adapter.writeBytes(0, zone);
    // Counting starts here, after the rig has opened the device, so exchange 1 is the opening
    // status send.
    rig.adapter.unplugAtExchange(c.exchange);
    std::vector<std::uint8_t> target = freshTarget();

    EXPECT_EQ(rig.link.ReadBlocks(0, 16, target.data(), rig.recordProgress()),
              LinkStatus::LinkFailure);
    EXPECT_EQ(rig.progressCalls, blocksDone(c.blocksReported));
    const auto arrived = static_cast<long>(c.bytesArrived);
    EXPECT_TRUE(std::equal(zone.begin(), zone.begin() + arrived, target.begin()));
    EXPECT_TRUE(allZero(target.begin() + arrived, target.begin() + 6400));
    EXPECT_TRUE(untouchedFrom(target, 6400));
    // Nothing is tried after the first failed exchange.
    const auto& log = rig.adapter.log();
    ASSERT_FALSE(log.empty());
    EXPECT_FALSE(log.back().ok);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const auto& e) { return !e.ok; }), 1);
}

// Block 1 starts at 3 + 17 = 20, its chunk 3 request is 27 and the reply 28. Block 2 starts at 37
// and its last reply is 53, so 7 of its chunks, 224 bytes, have arrived by then. The confirming
// pair is 275 and 276.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadUnplugged,
    ::testing::Values(UnplugPoint{"AtTheFetchOfBlock1", 3 + 17, 256, 1},
                      UnplugPoint{"AtChunk3RequestOfBlock1", 4 + 17 + 6, 256 + 96, 1},
                      UnplugPoint{"AtChunk3ReplyOfBlock1", 5 + 17 + 6, 256 + 96, 1},
                      UnplugPoint{"AtTheLastReplyOfBlock2", 3 + 34 + 16, 512 + 224, 2},
                      UnplugPoint{"AtTheConfirmingRequest", 3 + 17 * 16, 4096, 15},
                      UnplugPoint{"AtTheConfirmingReply", 4 + 17 * 16, 4096, 15}),
    CaseName{});

// After the last block the read asks for the status once more: a cassette pulled out during the
// read, or a failed exchange there, is what the read returns. The target keeps what arrived. A
// two-block read: the opening query is exchanges 1-2, the blocks 3-36, the confirmation 37-38
// (sends 1, 2-19, 20; receives 1, 2-17, 18).
struct ConfirmCase {
    const char* name;
    std::function<void(AdapterEmulator&)> arrange;
    LinkStatus expected;
    std::vector<std::string> confirmation;  // the log after the two blocks
    bool secondBlockArrived;                // false: it was fetched from an empty adapter
};

class ReadConfirmation : public ::testing::TestWithParam<ConfirmCase> {};

// A missing cassette does not make the exchanges fail: the read goes through both blocks, and only
// status byte 0 in the confirming reply gives it away. That is why each row expects the full
// exchanges of blocks 300 and 301.
TEST_P(ReadConfirmation, ReturnsTheStatusOfTheRequestAfterTheLastBlock) {
    const ConfirmCase& c = GetParam();
    LinkRig rig;
    const std::vector<std::uint8_t> blocks = patternBlocks(2, 17);
    rig.adapter.writeBytes(300, blocks);
    c.arrange(rig.adapter);
    std::vector<std::uint8_t> target = freshTarget();

    EXPECT_EQ(rig.link.ReadBlocks(300, 2, target.data(), rig.recordProgress()), c.expected);
    EXPECT_EQ(rig.link.lastStatus(), c.expected);
    EXPECT_EQ(describe(rig.adapter.log()), joined({statusExchange(0, 1), readExchanges(300),
                                                   readExchanges(301), c.confirmation}));

    EXPECT_TRUE(std::equal(blocks.begin(), blocks.begin() + kBlockBytes, target.begin()));
    if (c.secondBlockArrived) {
        EXPECT_TRUE(
            std::equal(blocks.begin() + kBlockBytes, blocks.end(), target.begin() + kBlockBytes));
    } else {
        // A block fetched with the cassette out ends up as zeros in the target, although its eight
        // replies succeeded.
        EXPECT_TRUE(allZero(target.begin() + kBlockBytes, target.begin() + 2 * kBlockBytes));
    }
    // The last block counts as done only once the confirmation says the cassette was there.
    EXPECT_EQ(rig.progressCalls, c.expected == LinkStatus::Ok ? blocksDone(2) : blocksDone(1));
    // Even a failed confirming exchange leaves the handle open.
    EXPECT_TRUE(rig.link.hasDevice());
}

// Exchange 37 is the confirming send, and 3 + 17 = 20 is the fetch of block 301. A confirming send
// that fails is logged with the left-over parameter 7 and has no receive after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadConfirmation,
    ::testing::Values(ConfirmCase{"CassetteStaysIn", [](AdapterEmulator&) {}, LinkStatus::Ok,
                                  confirmingExchange(1), true},
                      ConfirmCase{"CassettePulledAfterTheLastChunk",
                                  [](AdapterEmulator& a) { a.removeCassetteAtExchange(37); },
                                  LinkStatus::NoCassette, confirmingExchange(0), true},
                      ConfirmCase{"CassettePulledBeforeTheSecondFetch",
                                  [](AdapterEmulator& a) { a.removeCassetteAtExchange(3 + 17); },
                                  LinkStatus::NoCassette, confirmingExchange(0), false},
                      ConfirmCase{"ConfirmingSendFails",
                                  [](AdapterEmulator& a) { a.failSendNumber(20); },
                                  LinkStatus::LinkFailure,
                                  {"S! 5 7"},
                                  true},
                      ConfirmCase{"ConfirmingReceiveFails",
                                  [](AdapterEmulator& a) { a.failReceiveNumber(18); },
                                  LinkStatus::LinkFailure,
                                  {"S 5 7", "R!"},
                                  true}),
    CaseName{});

}  // namespace
}  // namespace zmu::test
