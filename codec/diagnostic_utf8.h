// SPDX-License-Identifier: GPL-3.0-or-later
// Recognising UTF-8 in text that is meant to be Windows-1251: a file saved by an editor that
// writes UTF-8 shows its Cyrillic letters as pairs of other letters, and the parser rejects them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zmu::diagnostic_utf8 {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A well-formed multi-byte UTF-8 sequence: where it starts in the line, how long it is and the
// character it encodes.
struct Sequence {
    std::size_t start = 0;
    std::size_t length = 0;
    char32_t character = 0;
};

// The multi-byte sequence starting at pos; length 0 when there is none (an ASCII byte, a byte
// that cannot start one, or a malformed, overlong or surrogate sequence).
Sequence sequenceAt(std::string_view text, std::size_t pos);

// The multi-byte sequence that holds the byte at pos, wherever in it that byte stands.
Sequence sequenceHolding(std::string_view text, std::size_t pos);

// A character that program text in UTF-8 would likely hold: Cyrillic, Latin-1 signs, dashes and
// quotes, the numero sign, the byte-order mark. Bytes of Windows-1251 text that happen to form a
// sequence mostly decode to other scripts, which tells the two apart.
bool isLikelyCharacter(char32_t character);

// How many multi-byte sequences of likely characters the text holds; 0 also when any byte of it is
// not well-formed UTF-8.
std::size_t likelySequences(std::string_view text);

// The text was written in UTF-8: it starts with a byte-order mark, or all of it is well-formed
// UTF-8 holding at least two likely characters beyond ASCII.
bool isUtf8Text(const std::vector<std::string>& lines);

// The character in Windows-1251, or empty when the code page lacks it.
std::string inCodePage(const Sequence& sequence, std::string_view text);

}  // namespace zmu::diagnostic_utf8
