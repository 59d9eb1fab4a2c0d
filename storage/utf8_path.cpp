// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/utf8_path.h"

namespace zmu {

// Converts between UTF-8 strings and filesystem paths by carrying the same bytes through char8_t
// strings, whose encoding does not depend on a locale.
std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

}  // namespace zmu
