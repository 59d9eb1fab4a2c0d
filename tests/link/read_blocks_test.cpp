#include <gtest/gtest.h>

#include <functional>

#include "tests/link/link_rig.h"

namespace zmu::testing {
namespace {

constexpr std::uint8_t kUntouched = 0xEE;

std::vector<std::uint8_t> freshTarget() {
    return std::vector<std::uint8_t>(8192, kUntouched);
}

TEST(ReadBlocks, OneBlockFetchesThenTakesEightChunks) {
    LinkRig rig;
    const std::vector<std::uint8_t> block = patternBytes(1, 13);
    rig.adapter.writeBytes(0x0A0B, block);
    std::vector<std::uint8_t> target = freshTarget();

    ASSERT_EQ(rig.link.ReadBlocks(0x0A0B, 1, target.data()), kStatusOk);
    EXPECT_EQ(describe(rig.adapter.log()), joined({statusExchange(0, 1), readExchanges(0x0A0B)}));

    const std::vector<Uusb::Report> sent = rig.wire.sent();
    ASSERT_EQ(sent.size(), 10u);
    Uusb::Report fetch{};
    fetch[1] = kCmdFetchBlock;
    fetch[3] = 0x0B;
    fetch[4] = 0x0A;
    EXPECT_EQ(sent[1], fetch);
    for (int k = 0; k < 8; ++k) {
        Uusb::Report chunkRequest{};
        chunkRequest[1] = kCmdReturnChunk;
        chunkRequest[3] = static_cast<std::uint8_t>(k);
        EXPECT_EQ(sent[2 + k], chunkRequest) << "chunk " << k;
    }

    EXPECT_TRUE(std::equal(block.begin(), block.end(), target.begin()));
    // The first 6400 bytes are cleared whatever the count; the rest is left alone.
    EXPECT_TRUE(std::all_of(target.begin() + 256, target.begin() + 6400,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(target.begin() + 6400, target.end(),
                            [](std::uint8_t b) { return b == kUntouched; }));
}

TEST(ReadBlocks, CatalogAndZonesComeFromTheirBlocks) {
    LinkRig rig;
    const std::vector<std::uint8_t> catalog = patternBytes(10, 50);
    const std::vector<std::uint8_t> zone = patternBytes(16, 60);
    rig.adapter.writeBytes(2000, catalog);
    rig.adapter.writeBytes(25 * 79, zone);

    std::vector<std::uint8_t> target = freshTarget();
    ASSERT_EQ(rig.link.ReadBlocks(2000, 10, target.data()), kStatusOk);
    EXPECT_TRUE(std::equal(catalog.begin(), catalog.end(), target.begin()));
    ASSERT_EQ(rig.link.ReadBlocks(25 * 79, 16, target.data()), kStatusOk);
    EXPECT_TRUE(std::equal(zone.begin(), zone.end(), target.begin()));
    // What the catalog left past the zone is cleared by the zone read.
    EXPECT_TRUE(std::all_of(target.begin() + 4096, target.begin() + 6400,
                            [](std::uint8_t b) { return b == 0; }));
}

TEST(ReadBlocks, CountZeroStillClears6400Bytes) {
    LinkRig rig;
    std::vector<std::uint8_t> target = freshTarget();
    EXPECT_EQ(rig.link.ReadBlocks(0, 0, target.data()), kStatusOk);
    EXPECT_EQ(describe(rig.adapter.log()), statusExchange(0, 1));
    EXPECT_EQ(std::count(target.begin(), target.end(), 0), 6400);
    EXPECT_TRUE(std::all_of(target.begin() + 6400, target.end(),
                            [](std::uint8_t b) { return b == kUntouched; }));
}

TEST(ReadBlocks, NegativeCountSendsNothingAfterTheStatusRequestAndFails) {
    LinkRig rig;
    std::vector<std::uint8_t> target = freshTarget();
    EXPECT_EQ(rig.link.ReadBlocks(0, -3, target.data()), kStatusLinkFailure);
    EXPECT_EQ(describe(rig.adapter.log()), statusExchange(0, 1));
}

TEST(ReadBlocks, BlockNumbersPast65535GoOutAsTheirLow16Bits) {
    LinkRig rig;
    const std::vector<std::uint8_t> blocks = patternBytes(2, 90);
    rig.adapter.writeBytes(65535, {blocks.begin(), blocks.begin() + 256});
    rig.adapter.writeBytes(0, {blocks.begin() + 256, blocks.end()});
    std::vector<std::uint8_t> target = freshTarget();
    ASSERT_EQ(rig.link.ReadBlocks(65535, 2, target.data()), kStatusOk);
    EXPECT_EQ(describe(rig.adapter.log()),
              joined({statusExchange(0, 1), readExchanges(65535), readExchanges(0)}));
    EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), target.begin()));
}

TEST(ReadBlocks, OpeningStatusOtherThanReadyLeavesTheTargetUntouched) {
    struct Case {
        const char* name;
        std::function<void(LinkRig&)> arrange;
        int expected;
    };
    const std::vector<Case> cases{
        {"NoCassette", [](LinkRig& r) { r.adapter.removeCassette(); }, kStatusNoCassette},
        {"NoDevice", [](LinkRig& r) { r.link.CloseDevice(); }, kStatusNoDevice},
        {"OpeningReceiveFails", [](LinkRig& r) { r.adapter.failReceiveNumber(1); },
         kStatusLinkFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        c.arrange(rig);
        rig.adapter.clearLog();
        std::vector<std::uint8_t> target = freshTarget();
        EXPECT_EQ(rig.link.ReadBlocks(0, 16, target.data()), c.expected);
        EXPECT_EQ(target, freshTarget());
        const auto commands = rig.adapter.sentCommands();
        EXPECT_LE(commands.size(), 1u);
        EXPECT_EQ(rig.observer.calls,
                  (std::vector<std::string>{"stopLinkTimer", "showProgressComplete",
                                            "pauseAfterTransfer", "startLinkTimer"}));
    }
}

// The adapter goes away in the middle of reading blocks 0 to 2 of a zone. Exchanges: 1-2 the
// opening query, then per block a fetch and eight send/receive pairs (17), so block b starts at
// 3 + 17b and its chunk k request at 4 + 17b + 2k.
struct UnplugPoint {
    const char* name;
    int exchange;
    std::size_t bytesArrived;
};

class ReadUnplugged : public ::testing::TestWithParam<UnplugPoint> {};

TEST_P(ReadUnplugged, KeepsWhatArrivedAndZerosUpTo6400) {
    const UnplugPoint& c = GetParam();
    LinkRig rig;
    const std::vector<std::uint8_t> zone = patternBytes(16, 33);
    rig.adapter.writeBytes(0, zone);
    rig.adapter.unplugAtExchange(c.exchange);
    std::vector<std::uint8_t> target = freshTarget();

    EXPECT_EQ(rig.link.ReadBlocks(0, 16, target.data()), kStatusLinkFailure);
    EXPECT_TRUE(
        std::equal(zone.begin(), zone.begin() + static_cast<long>(c.bytesArrived), target.begin()));
    EXPECT_TRUE(std::all_of(target.begin() + static_cast<long>(c.bytesArrived),
                            target.begin() + 6400, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(target.begin() + 6400, target.end(),
                            [](std::uint8_t b) { return b == kUntouched; }));
    // Nothing is tried after the first failed exchange.
    const auto& log = rig.adapter.log();
    ASSERT_FALSE(log.empty());
    EXPECT_FALSE(log.back().ok);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const auto& e) { return !e.ok; }), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadUnplugged,
    ::testing::Values(UnplugPoint{"AtTheFetchOfBlock1", 3 + 17, 256},
                      UnplugPoint{"AtChunk3RequestOfBlock1", 4 + 17 + 6, 256 + 96},
                      UnplugPoint{"AtChunk3ReplyOfBlock1", 5 + 17 + 6, 256 + 96},
                      UnplugPoint{"AtTheLastReplyOfBlock2", 3 + 34 + 16, 512 + 224}),
    CaseName{});

TEST(ReadBlocks, NeverLooksAtTheStatusAfterTheOpeningQuery) {
    LinkRig rig;
    rig.adapter.writeBytes(0, patternBytes(2, 1));
    // Pulled just before the second block's fetch: the read goes on and gets what the adapter has.
    rig.adapter.removeCassetteAtExchange(3 + 17);
    std::vector<std::uint8_t> target = freshTarget();
    EXPECT_EQ(rig.link.ReadBlocks(0, 2, target.data()), kStatusOk);
    EXPECT_EQ(describe(rig.adapter.log()),
              joined({statusExchange(0, 1), readExchanges(0), readExchanges(1)}));
}

TEST(ReadBlocks, TellsTheWindowAboutEachBlockBeforeItsExchanges) {
    LinkRig rig;
    rig.adapter.setExchangeHook([&](int) {
        if (rig.observer.calls.empty() || rig.observer.calls.back() != "exchanges") {
            rig.observer.calls.push_back("exchanges");
        }
    });
    std::vector<std::uint8_t> target = freshTarget();
    ASSERT_EQ(rig.link.ReadBlocks(0, 2, target.data()), kStatusOk);
    EXPECT_EQ(
        rig.observer.calls,
        (std::vector<std::string>{"stopLinkTimer", "exchanges", "setProgress 0", "processEvents",
                                  "exchanges", "setProgress 1", "processEvents", "exchanges",
                                  "showProgressComplete", "pauseAfterTransfer", "startLinkTimer"}));
}

}  // namespace
}  // namespace zmu::testing
