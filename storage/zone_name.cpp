#include "storage/zone_name.h"

namespace zmu {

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

}  // namespace zmu
