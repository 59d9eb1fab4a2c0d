// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/program_line.h"

#include <cstdint>
#include <cstring>

namespace zmu::program_line {

namespace {

bool isTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Whether any of the eight bytes of word equals byte (the classic zero-byte test on word ^ byte).
bool holdsByte(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (kEveryByte * byte);
    return ((x - kEveryByte) & ~x & kHighBits) != 0;
}

bool holdsSkipSign(std::uint64_t word) {
    return holdsByte(word, '%') || holdsByte(word, '^');
}

}  // namespace

// Every line of a text passes here, so it looks at eight bytes at a time.
bool isSkipped(std::string_view rawLine) {
    const char* p = rawLine.data();
    const std::size_t size = rawLine.size();
    if (size < 8) {
        for (char c : rawLine) {
            if (c == '%' || c == '^') {
                return true;
            }
        }
        return false;
    }
    std::uint64_t word = 0;
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::memcpy(&word, p + at, 8);
        if (holdsSkipSign(word)) {
            return true;
        }
    }
    // The last eight bytes, overlapping what was read already.
    std::memcpy(&word, p + size - 8, 8);
    return holdsSkipSign(word);
}

std::string_view trim(std::string_view line) {
    while (!line.empty() && isTrimmed(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && isTrimmed(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

void splitTokens(std::string_view lineText, std::vector<std::string_view>& tokens) {
    tokens.clear();
    const char* const text = lineText.data();
    const std::size_t size = lineText.size();
    std::size_t tokenStart = 0;
    std::size_t pos = 0;
    for (; pos < size; ++pos) {
        // Letters, digits and most signs lie above both ' ' and '(': one test passes them.
        const char c = text[pos];
        if (static_cast<unsigned char>(c) > '(') {
            continue;
        }
        if (c == '(') {
            break;
        }
        if (c != ' ') {
            continue;
        }
        tokens.emplace_back(text + tokenStart, pos - tokenStart);
        // A run of spaces separates once.
        while (pos + 1 < size && text[pos + 1] == ' ') {
            ++pos;
        }
        tokenStart = pos + 1;
    }
    tokens.emplace_back(text + tokenStart, pos - tokenStart);
}

}  // namespace zmu::program_line
