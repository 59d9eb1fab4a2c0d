// SPDX-License-Identifier: GPL-3.0-or-later
// A plain file name made from a name that comes from outside the program (a cassette's catalog, an
// image file): it names a file inside the folder it is joined to, on any system.
#pragma once

#include <string>
#include <string_view>

namespace zmu {

// The Windows-1251 name as a UTF-8 file name. Letters (Latin and Cyrillic), digits, '-', '_', '.'
// and inner spaces are kept; every other byte (separators, control characters, the characters
// Windows reserves such as <>:"|?*) becomes '_'. Leading dots (so no ".." and no hidden file),
// trailing dots and spaces (which Windows drops) become '_', and a name Windows keeps for a device
// (CON, NUL, COM1, LPT1.txt, ...) gets a '_' in front. "" stays "".
std::string plainFileName(std::string_view cp1251Name);

}  // namespace zmu
