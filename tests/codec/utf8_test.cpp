// SPDX-License-Identifier: GPL-3.0-or-later
// The one UTF-8 reader: every well-formed character, and every ill-formed sequence as one unit.
#include <gtest/gtest.h>

#include <string_view>

#include "codec/utf8.h"

namespace zmu {
namespace {

struct DecodeCase {
    const char* name;
    std::string_view text;
    bool valid;
    char32_t codePoint;  // when valid
    std::size_t length;
};

TEST(Utf8DecodeAt, ReadsWellFormedCharactersAndRejectsTheRest) {
    const DecodeCase cases[] = {
        {"Ascii", "A", true, U'A', 1},
        {"Nul", std::string_view("\0", 1), true, 0, 1},
        {"TwoBytes", "\xD0\x96", true, 0x0416, 2},  // Ж
        {"SmallestTwoBytes", "\xC2\x80", true, 0x80, 2},
        {"ThreeBytes", "\xE2\x84\x96", true, 0x2116, 3},  // №
        {"SmallestThreeBytes", "\xE0\xA0\x80", true, 0x800, 3},
        {"JustBelowSurrogates", "\xED\x9F\xBF", true, 0xD7FF, 3},
        {"JustAboveSurrogates", "\xEE\x80\x80", true, 0xE000, 3},
        {"FourBytes", "\xF0\x9F\x98\x80", true, 0x1F600, 4},
        {"Largest", "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
        {"OnlyTheFirstCharacter", "\xD0\x96Z", true, 0x0416, 2},
        // Overlong forms: a character written with more bytes than it needs.
        {"OverlongTwoBytesC0", "\xC0\xAF", false, 0, 1},
        {"OverlongTwoBytesC1", "\xC1\xBF", false, 0, 1},
        {"OverlongThreeBytes", "\xE0\x9F\xBF", false, 0, 1},
        {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false, 0, 1},
        // Surrogates, which UTF-8 never holds.
        {"FirstSurrogate", "\xED\xA0\x80", false, 0, 1},
        {"LastSurrogate", "\xED\xBF\xBF", false, 0, 1},
        // Past U+10FFFF.
        {"PastLargestF4", "\xF4\x90\x80\x80", false, 0, 1},
        {"PastLargestF5", "\xF5\x80\x80\x80", false, 0, 1},
        {"LeadFF", "\xFF", false, 0, 1},
        // A trail byte with no lead.
        {"StrayTrail", "\x80", false, 0, 1},
        {"StrayTrailBF", "\xBF\xBF", false, 0, 1},
        // Cut short: at the end, or by a byte that cannot continue it (read afresh after).
        {"TwoBytesCutAtEnd", "\xD0", false, 0, 1},
        {"ThreeBytesCutAtEnd", "\xE2\x84", false, 0, 2},
        {"FourBytesCutAtEnd", "\xF0\x9F\x98", false, 0, 3},
        {"ThreeBytesCutByAscii", "\xE2\x84Z", false, 0, 2},
        {"FourBytesCutByLead", "\xF0\x9F\xD0\x96", false, 0, 2},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const utf8::Character character = utf8::decodeAt(c.text, 0);
        EXPECT_EQ(character.valid, c.valid);
        EXPECT_EQ(character.length, c.length);
        if (c.valid) {
            EXPECT_EQ(character.codePoint, c.codePoint);
        }
    }
}

// Reading on from the middle of a text: the reader never looks past its end.
TEST(Utf8DecodeAt, ReadsFromAnyPositionWithinTheText) {
    constexpr std::string_view text = "A\xD0\x96\xE2\x84";
    EXPECT_EQ(utf8::decodeAt(text, 1).codePoint, 0x0416u);
    EXPECT_FALSE(utf8::decodeAt(text.substr(0, 2), 1).valid);
    EXPECT_EQ(utf8::decodeAt(text, 3).length, 2u);
}

}  // namespace
}  // namespace zmu
