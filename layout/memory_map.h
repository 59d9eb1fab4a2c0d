// SPDX-License-Identifier: GPL-3.0-or-later
// Where zones and the catalog lie on the cassette.
#pragma once

#include "layout/block.h"

namespace zmu {

inline constexpr int kZoneCount = 80;
inline constexpr int kZoneBlockStride = 25;  // zone z starts at block 25 * z
inline constexpr int kZoneBlocks = 16;       // a zone image is moved whole: 16 blocks
inline constexpr int kZoneImageWords = 2048;
inline constexpr int kZoneImageBytes = kZoneImageWords * 2;  // 4096
inline constexpr int kZoneFrames = 1000;
inline constexpr int kCatalogFirstBlock = 2000;
inline constexpr int kCatalogBlocks = 10;
inline constexpr int kCatalogBytes = kCatalogBlocks * kBlockBytes;  // 2560
inline constexpr int kCatalogAreaBytes = 2600;  // the catalog and 40 zero bytes after it
inline constexpr int kCatalogEntryBytes = 32;
inline constexpr int kCatalogNameBytes = 30;

// Zone image words with a fixed meaning.
inline constexpr int kChecksumWord = 2000;
inline constexpr int kWord2001 = 2001;
inline constexpr int kOnesFirstWord = 2011;  // words 2011..2023 hold 1
inline constexpr int kOnesLastWord = 2023;

// The zone list labels zone z as 101 + z, and so do the image's users.
inline constexpr int kFirstZoneLabel = 101;
constexpr int zoneLabel(int zone) {
    return kFirstZoneLabel + zone;
}

constexpr int zoneFirstBlock(int zone) {
    return kZoneBlockStride * zone;
}

}  // namespace zmu
