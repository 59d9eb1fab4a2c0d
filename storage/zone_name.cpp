#include "storage/zone_name.h"

namespace zmu {

namespace {
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}
}  // namespace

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
