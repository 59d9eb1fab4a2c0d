// SPDX-License-Identifier: GPL-3.0-or-later
// Reading UTF-8, the text of the window's toolkit, the terminal and file names. One strict reader
// for the whole program: what it rejects, no part of the program takes for a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace zmu::utf8 {

struct Character {
    char32_t codePoint = 0;  // when valid
    // The bytes read: the whole character, or for an ill-formed sequence its lead byte and the
    // trail bytes that could still have made a character of it (Unicode's "maximal subpart"), at
    // least 1; so a cut or broken character is one unit and the byte that broke it is read afresh.
    std::size_t length = 0;
    bool valid = false;
};

// The character that starts at text[at] (at < text.size()). Ill-formed: a trail byte with no
// lead, a byte that leads nothing (0xC0, 0xC1, 0xF5-0xFF), an overlong form, a surrogate
// (U+D800-U+DFFF), a code point past U+10FFFF, a sequence cut short.
constexpr Character decodeAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    if (lead < 0xC2 || lead > 0xF4) {
        return {0, 1, false};
    }
    const std::size_t trailBytes = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = lead & (0x7Fu >> (trailBytes + 1));
    // The first trail byte's range rules out overlong forms, surrogates and code points past
    // U+10FFFF; the other trail bytes take any value 0x80 to 0xBF.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    std::size_t length = 1;
    for (std::size_t k = 0; k < trailBytes; ++k) {
        if (at + length == text.size()) {
            return {0, length, false};
        }
        const auto trail = static_cast<unsigned char>(text[at + length]);
        if (trail < low || trail > high) {
            return {0, length, false};
        }
        c = c << 6 | (trail & 0x3Fu);
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return {c, length, true};
}

}  // namespace zmu::utf8
