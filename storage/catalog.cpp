// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/catalog.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zmu {

// Converts zone names to and from fixed 32-byte entries in a raw buffer, entry n starting at byte
// n * 32. Clearing the area first leaves zeros after a shorter name, and decoding stops at the
// first of them.
void encodeCatalog(const ZoneNames& names, std::uint8_t* transferBytes) {
    std::memset(transferBytes, 0, kCatalogAreaBytes);
    for (std::size_t zone = 0; zone < names.size(); ++zone) {
        const std::string& name = names[zone];
        const std::size_t stored = std::min(name.size(), std::size_t{kCatalogNameBytes});
        std::memcpy(transferBytes + zone * kCatalogEntryBytes, name.data(), stored);
    }
}

ZoneNames decodeCatalog(std::uint8_t* transferBytes) {
    ZoneNames names;
    for (std::size_t zone = 0; zone < names.size(); ++zone) {
        std::uint8_t* entry = transferBytes + zone * kCatalogEntryBytes;
        entry[kCatalogNameBytes] = 0;
        entry[kCatalogNameBytes + 1] = 0;
        // With no zero among the 30 bytes, find returns the end of the field and the name takes
        // all 30.
        const auto* end = std::find(entry, entry + kCatalogNameBytes, std::uint8_t{0});
        names[zone].assign(reinterpret_cast<const char*>(entry),
                           static_cast<std::size_t>(end - entry));
    }
    return names;
}

}  // namespace zmu
