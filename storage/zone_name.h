// SPDX-License-Identifier: GPL-3.0-or-later
// Zone names: the one a zone write offers, taken from the last file chosen, and the rules for names
// that are typed or shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zmu {

// The part after the last '/', '\' or ':', less its last 4 bytes (a dot and a three-letter
// extension) when it has at least 4; a part of 3 bytes or fewer stays whole. "" gives "".
std::string zoneNameFromFileName(std::string_view fileName);

// The control characters of a name (bytes 0x00-0x1F and 0x7F), each once, in the order they first
// appear; empty when the name has none and may be taken. A name with a line end would add a false
// row to the image's listing and a false line to a printed list, so such a name is refused wherever
// a name is taken. These bytes mean the same in Windows-1251 and in UTF-8 (they never occur inside
// a UTF-8 sequence), so the check works before or after converting a typed name; check before,
// because the conversion turns a character that the code page lacks into 0x1A, a control byte.
std::string controlCharactersIn(std::string_view name);

// The characters of UTF-8 text that Windows-1251 lacks (those it would store as 0x1A, U+001A
// itself excepted), each once, in the order they first appear, separated by spaces; empty when
// the whole text converts.
std::string charactersCp1251Lacks(std::string_view utf8Text);

// The bytes a name (UTF-8) takes in the catalog, which keeps the first kCatalogNameBytes of them:
// one a character, since the catalog holds Windows-1251 (a character it lacks takes one too).
std::size_t catalogBytesOfName(std::string_view utf8Name);

// What is wrong with a name typed or given for a zone, as the message that refuses it; empty for
// a name the cassette can keep (it may still be longer than the catalog keeps).
std::string zoneNameProblem(std::string_view utf8Name);

// A name from a cassette or an image (Windows-1251) as it is shown: every control byte and byte
// 0x98 (undefined in the code page; it decodes to a C1 control) becomes "\xHH" with upper-case
// hex digits, every other byte stays as it is. The result holds no control byte.
std::string escapeControlCharacters(std::string_view name);

// The same rule for UTF-8 text such as a file path or a message: C0 controls and DEL become
// "\xHH", a C1 control (U+0080 to U+009F, U+0098 among them) becomes "\xHH" of its code point,
// and a byte that is not part of a UTF-8 character becomes "\xHH" of itself. So a name shows the
// same whether escaped before or after decoding, and nothing printed can move a terminal's cursor,
// change its colours or end a line early.
std::string escapeControlCharactersInUtf8(std::string_view text);

}  // namespace zmu
