// SPDX-License-Identifier: GPL-3.0-or-later
// The cassette image file (*.zmu): 80 zone images, the catalog working area, then a listing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "layout/memory_map.h"
#include "storage/catalog.h"

namespace zmu {

inline constexpr std::size_t kImageZonesBytes =
    std::size_t{kZoneCount} * kZoneImageBytes;  // 327680
inline constexpr std::size_t kImageCatalogOffset = kImageZonesBytes;
inline constexpr std::size_t kImageDataBytes = kImageZonesBytes + kCatalogAreaBytes;  // 330280

// The listing written after the catalog area: the 50-byte heading, then one
// "Zone - %2d    Prog - %s\r\n" line per row, with the names as the zone list shows them.
std::string catalogListing(const ZoneNames& names);

// The listing's first 50 bytes: CR LF, the KATALOG rule, CR LF.
std::string_view catalogListingHeading();

// "yyyy_mm_dd.ZMU".
std::string defaultImageFileName(int year, int month, int day);

}  // namespace zmu
