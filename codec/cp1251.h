// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251, the one code page of the cassette, the program text files and the core's strings.
#pragma once

#include <string>
#include <string_view>

namespace zmu::cp1251 {

// Decodes Windows-1251 bytes to UTF-8. Every one of the 256 bytes maps to some character.
std::string toUtf8(std::string_view bytes);

// Encodes UTF-8 text to Windows-1251; a character the code page lacks becomes 0x1A (SUB), as the
// window's toolkit does. Invalid UTF-8 sequences become 0x1A as well.
std::string fromUtf8(std::string_view utf8);

// Upper-cases by the code page's own rules, Cyrillic letters included; bytes whose capital the code
// page lacks (such as 0xB5, the micro sign) stay as they are.
char toUpper(char byte);
std::string toUpper(std::string_view bytes);
void toUpperInPlace(std::string& bytes);
// out := toUpper(bytes) in one pass, reusing out's storage; bytes must not lie inside out.
void assignUpper(std::string& out, std::string_view bytes);

}  // namespace zmu::cp1251
