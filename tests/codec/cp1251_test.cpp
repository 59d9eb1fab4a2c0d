// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251 against Unicode, and its upper-casing.
#include "codec/cp1251.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zmu {
namespace {

std::string allBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

TEST(Cp1251, EveryByteSurvivesATripThroughUtf8) {
    const std::string bytes = allBytes();
    const std::string utf8 = cp1251::toUtf8(bytes);
    EXPECT_NE(utf8, bytes);
    EXPECT_EQ(cp1251::fromUtf8(utf8), bytes);
}

TEST(Cp1251, SingleCharacters) {
    struct Case {
        char byte;
        const char* utf8;
    };
    const Case cases[] = {
        {'A', "A"},    {'\xC0', "А"},        {'\xFF', "я"}, {'\xA8', "Ё"},
        {'\xB8', "ё"}, {'\xB9', "№"},        {'\x88', "€"}, {'\xB5', "µ"},
        {'\xA1', "Ў"}, {'\x98', "\xC2\x98"},  // left undefined by the code page; kept as U+0098
    };
    for (const Case& c : cases) {
        const std::string byte(1, c.byte);
        const std::string utf8(c.utf8);
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.byte)));
        EXPECT_EQ(cp1251::toUtf8(byte), utf8);
        EXPECT_EQ(cp1251::fromUtf8(utf8), byte);
    }
}

TEST(Cp1251, CharactersTheCodePageLacksBecomeSub) {
    struct Case {
        const char* utf8;
        const char* bytes;
    };
    const Case cases[] = {
        {"a中b",
         "a\x1A"
         "b"},
        {"Ω€", "\x1A\x88"},
        {"😀", "\x1A"},
        {"x\xFFy", "x\x1Ay"},              // not UTF-8 at all
        {"x\xD0", "x\x1A"},                // cut short
        {"\xC0\xAF", "\x1A\x1A"},          // overlong
        {"\xED\xA0\x80", "\x1A\x1A\x1A"},  // surrogate
        // A broken sequence costs one SUB for its lead and the trail bytes that still fitted; the
        // byte that broke it is read afresh.
        {"\xE2\x82", "\x1A"},
        {"\xE2\x82z", "\x1Az"},
        {"\xF0\x9F\x98", "\x1A"},
        {"\xD0\xD0\x90", "\x1A\xC0"},
        {"\xE0\x80", "\x1A\x1A"},                  // E0 needs A0 or more: overlong
        {"\xF4\x90\x80\x80", "\x1A\x1A\x1A\x1A"},  // past U+10FFFF
        {"\xF5\x80", "\x1A\x1A"},
        {"a\x80"
         "b",
         "a\x1A"
         "b"},  // a lone trail byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(cp1251::fromUtf8(c.utf8), c.bytes);
    }
}

TEST(Cp1251, UpperCaseOfEveryByte) {
    std::map<int, int> capitals;
    for (int b = 'a'; b <= 'z'; ++b) {
        capitals[b] = b - 'a' + 'A';
    }
    for (int b = 0xE0; b <= 0xFF; ++b) {  // а to я
        capitals[b] = b - 0x20;
    }
    const std::pair<int, int> others[] = {
        {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
        {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5},
        {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0xBF, 0xAF},
    };
    capitals.insert(std::begin(others), std::end(others));

    std::string expected;
    for (int b = 0; b < 256; ++b) {
        const auto it = capitals.find(b);
        const char capital = static_cast<char>(it == capitals.end() ? b : it->second);
        expected.push_back(capital);
        EXPECT_EQ(cp1251::toUpper(static_cast<char>(b)), capital) << "byte " << b;
    }
    EXPECT_EQ(cp1251::toUpper(allBytes()), expected);
}

}  // namespace
}  // namespace zmu
