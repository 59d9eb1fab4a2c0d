// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/plain_file_name.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "codec/cp1251.h"

namespace zmu {

namespace {

// Reduces a Windows-1251 name to a single plain file name, working on one byte at a time.
// plainFileName filters the bytes through isKeptByte, then replaces dots and spaces at both ends,
// then lets isDeviceName judge the result. The conversion to UTF-8 comes last, because the ranges
// tested here are Windows-1251 codes and would misjudge the bytes of a UTF-8 sequence.
bool isKeptByte(unsigned char byte) {
    const bool asciiLetterOrDigit = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                                    (byte >= 'a' && byte <= 'z');
    const bool cyrillicLetter = byte >= 0xC0 || byte == 0xA8 || byte == 0xB8;  // А..я, Ё, ё
    return asciiLetterOrDigit || cyrillicLetter || byte == '-' || byte == '_' || byte == '.' ||
           byte == ' ';
}

// Windows opens a device for these names, whatever the extension.
bool isDeviceName(std::string_view name) {
    // Without a dot, find gives npos and the stem is the whole name.
    const std::string_view stem = name.substr(0, name.find('.'));
    std::string upper(stem);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(kPlain.begin(), kPlain.end(), upper) != kPlain.end()) {
        return true;
    }
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

std::string plainFileName(std::string_view cp1251Name) {
    std::string name;
    name.reserve(cp1251Name.size() + 1);
    for (const char c : cp1251Name) {
        name += isKeptByte(static_cast<unsigned char>(c)) ? c : '_';
    }
    // Only the leading run changes: "..a.txt" becomes "__a.txt".
    for (auto it = name.begin(); it != name.end() && (*it == '.' || *it == ' '); ++it) {
        *it = '_';
    }
    for (auto it = name.rbegin(); it != name.rend() && (*it == '.' || *it == ' '); ++it) {
        *it = '_';
    }
    if (isDeviceName(name)) {
        // "con.txt" has the stem CON and becomes "_con.txt"; reserve counted this extra byte.
        name.insert(name.begin(), '_');
    }
    return cp1251::toUtf8(name);
}

}  // namespace zmu
