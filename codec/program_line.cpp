#include "codec/program_line.h"

namespace zmu::program_line {

namespace {

bool isTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

bool isSkipped(std::string_view rawLine) {
    for (char c : rawLine) {
        if (c == '%' || c == '^') {
            return true;
        }
    }
    return false;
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
