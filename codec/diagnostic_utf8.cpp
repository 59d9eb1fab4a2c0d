// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/diagnostic_utf8.h"

#include <algorithm>

#include "codec/cp1251.h"
#include "codec/utf8.h"

namespace zmu::diagnostic_utf8 {

namespace {

// One pair of Windows-1251 letters can form a likely sequence by chance ("Р№" is D0 B9, "й" in
// UTF-8); UTF-8 text of any length gives more than one.
constexpr std::size_t kLikelySequencesOfUtf8Text = 2;

}  // namespace

Sequence sequenceAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size() || static_cast<unsigned char>(text[pos]) < 0x80) {
        return {};
    }
    const utf8::Character character = utf8::decodeAt(text, pos);
    if (!character.valid) {
        return {};
    }
    return {pos, character.length, character.codePoint};
}

Sequence sequenceHolding(std::string_view text, std::size_t pos) {
    const std::size_t earliest = pos >= 3 ? pos - 3 : 0;
    for (std::size_t start = pos + 1; start-- > earliest;) {
        const Sequence sequence = sequenceAt(text, start);
        if (sequence.length != 0 && start + sequence.length > pos) {
            return sequence;
        }
    }
    return {};
}

bool isLikelyCharacter(char32_t c) {
    // Cyrillic only as far as the letters of Russian and its neighbours go: the pairs of
    // Windows-1251 letters that decode further on ("Т№" is D2 B9, U+04B9) are common in comments.
    return (c >= 0xA0 && c <= 0xFF) || (c >= 0x400 && c <= 0x45F) || c == 0x490 || c == 0x491 ||
           (c >= 0x2010 && c <= 0x206F) || c == 0x2116 || c == 0x2212 || c == 0xFEFF;
}

std::size_t likelySequences(std::string_view text) {
    std::size_t likely = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const Sequence sequence = sequenceAt(text, pos);
        if (sequence.length == 0) {
            return 0;
        }
        likely += isLikelyCharacter(sequence.character) ? 1 : 0;
        pos += sequence.length;
    }
    return likely;
}

bool isUtf8Text(const std::vector<std::string>& lines) {
    if (!lines.empty() && lines.front().starts_with(kByteOrderMark)) {
        return true;
    }
    std::size_t likely = 0;
    for (const std::string& line : lines) {
        const bool plainAscii = std::all_of(
            line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (plainAscii) {
            continue;
        }
        const std::size_t inLine = likelySequences(line);
        if (inLine == 0) {
            return false;
        }
        likely += inLine;
    }
    return likely >= kLikelySequencesOfUtf8Text;
}

std::string inCodePage(const Sequence& sequence, std::string_view text) {
    std::string character = cp1251::fromUtf8(text.substr(sequence.start, sequence.length));
    // The code page's stand-in for a character it lacks.
    if (character == "\x1A") {
        return {};
    }
    return character;
}

}  // namespace zmu::diagnostic_utf8
