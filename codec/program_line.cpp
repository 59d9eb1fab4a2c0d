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
    constexpr std::size_t kOpen = std::string_view::npos;
    std::size_t tokenStart = 0;
    std::size_t tokenEnd = kOpen;
    std::size_t pos = 0;
    for (; pos < lineText.size() && lineText[pos] != '('; ++pos) {
        if (lineText[pos] != ' ') {
            continue;
        }
        if (tokenEnd == kOpen) {
            tokenEnd = pos;
        }
        // Only the last space of a run starts the next token, so a run of spaces separates once.
        const bool nextIsSpace = pos + 1 < lineText.size() && lineText[pos + 1] == ' ';
        if (!nextIsSpace) {
            tokens.push_back(lineText.substr(tokenStart, tokenEnd - tokenStart));
            tokenStart = pos + 1;
            tokenEnd = kOpen;
        }
    }
    tokens.push_back(
        lineText.substr(tokenStart, (tokenEnd == kOpen ? pos : tokenEnd) - tokenStart));
}

}  // namespace zmu::program_line
