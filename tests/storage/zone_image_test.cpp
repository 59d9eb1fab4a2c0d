// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/zone_image.h"

#include <gtest/gtest.h>

#include <array>

#include "layout/memory_map.h"

namespace zmu {
namespace {

// A value for every word that the assembly must leave alone, different from anything it writes.
std::uint16_t sentinel(int word) {
    // For word numbers from 0 up this stays within 0x5A00 and 0x5AC6, clear of the 0x0000, 0x0001
    // and 0x8000 that the assembly writes. Words 2048 apart differ too, since 2048 % 199 is 58.
    return static_cast<std::uint16_t>(0x5A00 + (word % 199));
}

void fillWithSentinels(Buffers& buffers) {
    // run() covers both buffers end to end: the transfer words first, then the parse words from
    // kBufferWords on.
    for (int i = 0; i < 2 * kBufferWords; ++i) {
        buffers.run()[static_cast<std::size_t>(i)] = sentinel(i);
    }
}

// Needs buffers filled by fillWithSentinels before the assembly. It looks at the transfer half
// from word 2001 on and leaves out word 2000, which holds 0x8000 in an empty image and the
// checksum in a parsed one.
void expectFixedWordsAndUntouchedRest(const Buffers& buffers) {
    const auto run = buffers.run();
    EXPECT_EQ(run[2001], 0x0000);
    for (int w = 2002; w <= 2010; ++w) {
        EXPECT_EQ(run[static_cast<std::size_t>(w)], sentinel(w)) << "word " << w;
    }
    for (int w = 2011; w <= 2023; ++w) {
        EXPECT_EQ(run[static_cast<std::size_t>(w)], 0x0001) << "word " << w;
    }
    for (int w = 2024; w < kBufferWords; ++w) {
        EXPECT_EQ(run[static_cast<std::size_t>(w)], sentinel(w)) << "word " << w;
    }
}

TEST(EmptyZoneImage, ThousandEmptyFramesAndTheFormatsOwnWordsOnly) {
    Buffers buffers;
    fillWithSentinels(buffers);
    assembleEmptyZoneImage(buffers);
    const auto run = buffers.run();
    // A frame is two words, so frame f lies at 2f and 2f + 1, and the thousand frames fill words 0
    // to 1999.
    for (int f = 0; f < 1000; ++f) {
        ASSERT_EQ(run[static_cast<std::size_t>(2 * f)], 0x8000) << "frame " << f;
        ASSERT_EQ(run[static_cast<std::size_t>(2 * f + 1)], 0x0000) << "frame " << f;
    }
    EXPECT_EQ(run[2000], 0x8000);  // not a checksum: the 1001st pair
    expectFixedWordsAndUntouchedRest(buffers);
    // The empty image is written straight into the transfer half; the parse half must come through
    // unchanged.
    for (int w = kBufferWords; w < 2 * kBufferWords; ++w) {
        ASSERT_EQ(run[static_cast<std::size_t>(w)], sentinel(w)) << "parse word " << w;
    }
}

TEST(ZoneImage, TakesTheParsedFramesAndTheirChecksum) {
    Buffers buffers;
    fillWithSentinels(buffers);
    auto parse = buffers.parse();
    // Fills parse words 0 to 4095, far more than the 2000 that an image takes.
    for (int f = 0; f < 2048; ++f) {
        parse[static_cast<std::size_t>(2 * f)] = 0x8000;
        parse[static_cast<std::size_t>(2 * f + 1)] = 0x0000;
    }
    parse[0] = 0x8300;  // G77 in frame 0
    parse[1] = 0x0077;
    parse[2000] = 0x1111;  // parse words past the frames never reach the image
    parse[2001] = 0x2222;

    assembleZoneImage(buffers);

    const auto transfer = buffers.transfer();
    EXPECT_EQ(transfer[0], 0x8300);
    EXPECT_EQ(transfer[1], 0x0077);
    for (int w = 2; w < 2000; ++w) {
        ASSERT_EQ(transfer[static_cast<std::size_t>(w)], w % 2 == 0 ? 0x8000 : 0x0000) << w;
    }
    // The checksum takes the place that 0x8000 has in an empty image, and lastChecksum() must
    // report the same value.
    EXPECT_EQ(transfer[2000], 0xB286);
    EXPECT_EQ(buffers.lastChecksum(), 0xB286);
    EXPECT_TRUE(buffers.ZoneChecksum(0));
    expectFixedWordsAndUntouchedRest(buffers);
}

TEST(ZoneImage, ReadEditWriteKeepsTheZonesOwnUninterpretedWords) {
    Buffers buffers;
    assembleEmptyZoneImage(buffers);
    auto transfer = buffers.transfer();
    // Words 2005 and 2047 lie in the two ranges the assembly leaves alone, 2002 to 2010 and 2024
    // onwards. Word 2001 does not, so its 0x7777 must turn into zero.
    transfer[2005] = 0xBEEF;  // as a zone read leaves them
    transfer[2047] = 0xCAFE;
    transfer[2001] = 0x7777;
    for (int w = 0; w < 2000; ++w) {
        // Each word gets a value of its own, so a frame copied to the wrong place would show; the
        // last, 1999 * 7, is 13993 and still fits 16 bits.
        buffers.parse()[static_cast<std::size_t>(w)] = static_cast<std::uint16_t>(w * 7);
    }
    assembleZoneImage(buffers);
    EXPECT_EQ(transfer[2005], 0xBEEF);
    EXPECT_EQ(transfer[2047], 0xCAFE);
    EXPECT_EQ(transfer[2001], 0x0000);
    EXPECT_EQ(transfer[1999], static_cast<std::uint16_t>(1999 * 7));
    EXPECT_TRUE(buffers.ZoneChecksum(0));
}

// The words a zone write keeps come from the zone's last block; every other word of that block's
// range is the assembly's.
TEST(ZoneImage, KeepsTheWordsOfTheZonesLastBlockBesideTheAssembledOnes) {
    Buffers buffers;
    fillWithSentinels(buffers);
    for (int w = 0; w < 2000; ++w) {
        buffers.parse()[static_cast<std::size_t>(w)] = static_cast<std::uint16_t>(w * 3);
    }
    std::array<std::uint8_t, kBlockBytes> lastBlock;
    for (std::size_t i = 0; i < lastBlock.size(); ++i) {
        // 37 is odd, so 256 bytes in a row are all different and a word taken from the wrong place
        // in the block is noticed.
        lastBlock[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    assembleZoneImage(buffers);
    // Comes after the assembly and may replace only the zone's own words: the frames and the
    // checksum over them must still match afterwards.
    keepZoneOwnWords(buffers, lastBlock);

    const auto transfer = buffers.transfer();
    const auto blockWord = [&](int word) {
        // The block begins at word 1920 and stores the low byte first. Word 2002 is at bytes 164
        // and 165, which hold 0xBF and 0xE4, so it reads 0xE4BF.
        const std::size_t at = 2 * static_cast<std::size_t>(word - 1920);
        return static_cast<std::uint16_t>(lastBlock[at] | lastBlock[at + 1] << 8);
    };
    for (int w = 1920; w < 2000; ++w) {
        EXPECT_EQ(transfer[static_cast<std::size_t>(w)], static_cast<std::uint16_t>(w * 3)) << w;
    }
    EXPECT_TRUE(buffers.ZoneChecksum(0));
    EXPECT_EQ(transfer[2001], 0x0000);
    for (int w = 2002; w < 2048; ++w) {
        const bool kept = w <= 2010 || w >= 2024;
        EXPECT_EQ(transfer[static_cast<std::size_t>(w)], kept ? blockWord(w) : 0x0001) << w;
    }
    // The zone ends at word 2047; neither call may write to the transfer words after it.
    for (int w = 2048; w < kBufferWords; ++w) {
        ASSERT_EQ(transfer[static_cast<std::size_t>(w)], sentinel(w)) << w;
    }
}

}  // namespace
}  // namespace zmu
