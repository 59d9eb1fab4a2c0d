// SPDX-License-Identifier: GPL-3.0-or-later
// The line scans that read several bytes at once find every byte they look for, wherever it stands
// in the line and whatever its neighbours, and never a byte that only resembles it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec/cp1251.h"
#include "codec/program_line.h"

namespace zmu {
namespace {

// Bytes next to the signs and the letters in value, and the same with the high bit set.
const std::string kNeighbours = "$&]_`{@[\x05\x1E\x7F\xA5\xDE\xE1\xFA\xC1\x80 \tNX0";

std::string lineOf(std::size_t length, std::mt19937& rng) {
    std::uniform_int_distribution<std::size_t> pick(0, kNeighbours.size() - 1);
    std::string line;
    for (std::size_t i = 0; i < length; ++i) {
        line.push_back(kNeighbours[pick(rng)]);
    }
    return line;
}

TEST(TextScanning, SkipSignAtEveryPlace) {
    std::mt19937 rng(5);
    for (std::size_t length = 0; length <= 40; ++length) {
        for (int round = 0; round < 4; ++round) {
            const std::string plain = lineOf(length, rng);
            EXPECT_FALSE(program_line::isSkipped(plain)) << "length " << length;
            for (std::size_t at = 0; at < length; ++at) {
                for (char sign : {'%', '^'}) {
                    std::string line = plain;
                    line[at] = sign;
                    EXPECT_TRUE(program_line::isSkipped(line))
                        << "'" << sign << "' at " << at << " of " << length;
                }
            }
        }
    }
}

TEST(TextScanning, SkipSignOnlyInsideTheLineGiven) {
    const std::string text = "X100 Z200 F30 P4%";
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_FALSE(program_line::isSkipped(std::string_view(text).substr(0, length)));
    }
    EXPECT_TRUE(program_line::isSkipped(text));
}

// Upper-casing a whole line gives, byte for byte, the capital of each byte on its own, where the
// line mixes lower-case ASCII and Windows-1251 letters at every offset.
TEST(TextScanning, UpperCaseOfMixedLines) {
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> ascii(0, 0x7F);
    std::uniform_int_distribution<int> any(0, 0xFF);
    std::bernoulli_distribution highByte(0.05);
    for (std::size_t length = 0; length <= 40; ++length) {
        for (int round = 0; round < 20; ++round) {
            std::string line;
            for (std::size_t i = 0; i < length; ++i) {
                line.push_back(static_cast<char>(highByte(rng) ? any(rng) : ascii(rng)));
            }
            std::string expected;
            for (char c : line) {
                expected.push_back(cp1251::toUpper(c));
            }
            std::string upper = line;
            cp1251::toUpperInPlace(upper);
            EXPECT_EQ(upper, expected) << "line of " << length;
            // Into a string that held a longer or a shorter text before.
            std::string assigned(static_cast<std::size_t>(round), 'w');
            cp1251::assignUpper(assigned, line);
            EXPECT_EQ(assigned, expected) << "line of " << length;
        }
    }
}

TEST(TextScanning, UpperCaseOfEveryAsciiByteAtEveryOffset) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
        std::string line(offset, 'q');
        for (int b = 0; b < 0x80; ++b) {
            line.push_back(static_cast<char>(b));
        }
        std::string upper = line;
        cp1251::toUpperInPlace(upper);
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto b = static_cast<unsigned char>(line[i]);
            const char capital = b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : line[i];
            ASSERT_EQ(upper[i], capital) << "byte " << int{b} << " at offset " << offset;
        }
    }
}

}  // namespace
}  // namespace zmu
