// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/zone_name.h"

#include <algorithm>
#include <vector>

#include "codec/cp1251.h"
#include "codec/utf8.h"

namespace zmu {

namespace {
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Byte 0x98, the one Windows-1251 leaves undefined: it decodes to U+0098, a C1 control character,
// which a terminal may act on. No name may hold it; a name that does is shown escaped.
constexpr char kUndefinedByte = '\x98';
constexpr std::string_view kUndefinedCharacter = "\xC2\x98";

bool isShownEscaped(char c) {
    return isControl(c) || c == kUndefinedByte;
}

void appendEscaped(std::string& shown, unsigned byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    shown += "\\x";
    shown += kHex[(byte >> 4) & 0xF];
    shown += kHex[byte & 0xF];
}
// The bytes of the UTF-8 character that starts at text[at]; a byte that starts no valid sequence
// counts as a character of its own.
std::size_t characterBytes(std::string_view text, std::size_t at) {
    const utf8::Character character = utf8::decodeAt(text, at);
    return character.valid ? character.length : 1;
}

}  // namespace

std::string charactersCp1251Lacks(std::string_view utf8Text) {
    if (cp1251::fromUtf8(utf8Text).find('\x1A') == std::string::npos &&
        utf8Text.find(kUndefinedCharacter) == std::string_view::npos) {
        return {};
    }
    std::vector<std::string_view> missing;
    for (std::size_t at = 0; at < utf8Text.size();) {
        const std::string_view character = utf8Text.substr(at, characterBytes(utf8Text, at));
        at += character.size();
        const bool lacking = character == kUndefinedCharacter ||
                             (character != "\x1A" && cp1251::fromUtf8(character) == "\x1A");
        if (lacking && std::find(missing.begin(), missing.end(), character) == missing.end()) {
            missing.push_back(character);
        }
    }
    std::string shown;
    for (const std::string_view character : missing) {
        if (!shown.empty()) {
            shown += ' ';
        }
        shown += escapeControlCharactersInUtf8(character);
    }
    return shown;
}

std::string zoneNameProblem(std::string_view utf8Name) {
    if (!controlCharactersIn(utf8Name).empty()) {
        return "A program name may not hold line ends, tabs or other control characters.";
    }
    const std::string missing = charactersCp1251Lacks(utf8Name);
    if (!missing.empty()) {
        return "The cassette cannot store these characters of the name: " + missing;
    }
    return {};
}

std::string zoneNameFromFileName(std::string_view fileName) {
    const std::size_t separator = fileName.find_last_of("/\\:");
    std::string_view part =
        separator == std::string_view::npos ? fileName : fileName.substr(separator + 1);
    // A dot and a three-letter extension, as in a *.TXT name.
    constexpr std::size_t kExtensionBytes = 4;
    if (part.size() >= kExtensionBytes) {
        part.remove_suffix(kExtensionBytes);
    }
    return std::string(part);
}

std::string controlCharactersIn(std::string_view name) {
    std::string found;
    for (const char c : name) {
        if (isControl(c) && found.find(c) == std::string::npos) {
            found += c;
        }
    }
    return found;
}

std::string escapeControlCharacters(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (const char c : name) {
        if (isShownEscaped(c)) {
            appendEscaped(shown, static_cast<unsigned char>(c));
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string escapeControlCharactersInUtf8(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterBytes(text, at);
        const auto lead = static_cast<unsigned char>(text[at]);
        const auto second = length == 2 ? static_cast<unsigned char>(text[at + 1]) : 0u;
        if (isControl(text[at]) || (length == 1 && lead >= 0x80)) {
            appendEscaped(shown, lead);  // a C0 control, DEL, or a byte that is not UTF-8
        } else if (lead == 0xC2 && second >= 0x80 && second <= 0x9F) {
            appendEscaped(shown, second);  // a C1 control, U+0080 to U+009F
        } else {
            shown.append(text.substr(at, length));
        }
        at += length;
    }
    return shown;
}

std::size_t catalogBytesOfName(std::string_view utf8Name) {
    return cp1251::fromUtf8(utf8Name).size();
}

}  // namespace zmu
