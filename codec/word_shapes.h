// SPDX-License-Identifier: GPL-3.0-or-later
// The shapes of the words of a program line, as the warnings look at them: a frame word, a number
// without a letter, a flag or a "*" on its own, words run together. Tokens are upper-cased unless
// said otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zmu {

// The binary value field holds 24 bits, two's complement.
inline constexpr std::int64_t kLowestBinaryValue = -8388608;
inline constexpr std::int64_t kHighestBinaryValue = 8388607;

namespace word_shapes {

bool isAddressLetter(char c);
bool isFlag(char c);

bool isOnlyStars(std::string_view token);
// Flags with no letter ("#", ">*"): at least one flag and nothing but flags and "*".
bool isOnlyFlags(std::string_view token);
// Flags, one address letter, an optional "-", at least one digit and "*"s after them: "#Z17400",
// "X-5*".
bool isFrameWord(std::string_view token);
// A number with no letter: an optional "-", at least one digit, "*"s after it.
bool isBareNumber(std::string_view token);
bool isDigitsOnly(std::string_view token);
bool endsWithDigit(std::string_view token);

// More than one address letter: words run together. Upper case.
bool holdsSeveralLetters(std::string_view token);

// The token with a space before each address letter after the first (and before its flags):
// "T1S800" gives "T1 S800", "X3100*Z-11000" gives "X3100* Z-11000". Lower-case letters count.
std::string spacedWords(std::string_view token);

// The value an X, U, Z, W, P or F word says, "*"s aside ("X-9000000" says -9000000), whatever
// fits the frame; nullopt for any other token. Runs of digits too long for 64 bits say the
// largest value.
std::optional<std::int64_t> writtenBinaryValue(std::string_view token);

}  // namespace word_shapes
}  // namespace zmu
