#include "storage/zone_name.h"

#include <algorithm>
#include <vector>

#include "codec/cp1251.h"

namespace zmu {

namespace {
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}
// The bytes of the UTF-8 character that starts at text[at]; a byte that starts no valid sequence
// counts as a character of its own.
std::size_t characterBytes(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 1;
    if (at + length > text.size()) {
        return 1;
    }
    for (std::size_t next = at + 1; next < at + length; ++next) {
        if ((static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

}  // namespace

std::string charactersCp1251Lacks(std::string_view utf8Text) {
    if (cp1251::fromUtf8(utf8Text).find('\x1A') == std::string::npos) {
        return {};
    }
    std::vector<std::string_view> missing;
    for (std::size_t at = 0; at < utf8Text.size();) {
        const std::string_view character = utf8Text.substr(at, characterBytes(utf8Text, at));
        at += character.size();
        if (character != "\x1A" && cp1251::fromUtf8(character) == "\x1A" &&
            std::find(missing.begin(), missing.end(), character) == missing.end()) {
            missing.push_back(character);
        }
    }
    std::string shown;
    for (const std::string_view character : missing) {
        if (!shown.empty()) {
            shown += ' ';
        }
        shown += character;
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
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(name.size());
    for (const char c : name) {
        if (!isControl(c)) {
            shown += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
    }
    return shown;
}

}  // namespace zmu
