// SPDX-License-Identifier: GPL-3.0-or-later
// The checksum of a zone's 2000 frame words.
#include "codec/zone_checksum.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "codec_test_support.h"

namespace zmu {
namespace {

using Words = std::array<std::uint16_t, kChecksumWords>;

Words wordsFrom(const std::vector<std::uint16_t>& zone) {
    Words words{};
    std::copy_n(zone.begin(), kChecksumWords, words.begin());
    return words;
}

Words filled(std::uint16_t word) {
    Words words;
    words.fill(word);
    return words;
}

Words withSingleOne(std::size_t index) {
    Words words = filled(0);
    words[index] = 1;
    return words;
}

TEST(ZoneChecksum, WholeZones) {
    struct Case {
        const char* name;
        Words words;
        std::uint16_t checksum;
    };
    const Case cases[] = {
        {"1000 empty frames", wordsFrom(test::zoneWith({})), 0xAAAA},
        {"G77 then empty frames", wordsFrom(test::zoneWith({{0, 0x8300, 0x0077}})), 0xB286},
        {"all zero", filled(0x0000), 0x0000},
        {"all ones", filled(0xFFFF), 0xFFFF},
        {"one in the first word", withSingleOne(0), 0x0002},
        {"one in the last word", withSingleOne(1999), 0x0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zoneChecksum(c.words), c.checksum);
    }
}

TEST(ZoneChecksum, EndAroundCarryOnTheFirstWords) {
    // G77 and an empty frame, then zeros: the third word overflows and its carry comes back in.
    // Each zero word after them only rotates the sum, 1996 times in all.
    Words words = filled(0);
    words[0] = 0x8300;
    words[1] = 0x0077;
    words[2] = 0x8000;
    std::uint16_t expected = 0x20FC;  // sum after the third word
    for (int i = 3; i < kChecksumWords; ++i) {
        expected = static_cast<std::uint16_t>((expected >> 1) | ((expected & 1) << 15));
    }
    EXPECT_EQ(zoneChecksum(words), expected);
}

}  // namespace
}  // namespace zmu
