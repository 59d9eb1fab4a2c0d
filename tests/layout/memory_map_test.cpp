// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/memory_map.h"

#include <gtest/gtest.h>

namespace zmu {
namespace {

// Pins down the block arithmetic of the cassette: zone areas start 25 blocks apart, 16 of them
// hold the zone image, and the catalogue follows. Zone 79 starts at 79 * 25 = 1975 and its image
// ends at 1990.
TEST(MemoryMap, ZonesAndCatalogLieWhereTheCassetteKeepsThem) {
    EXPECT_EQ(zoneFirstBlock(0), 0);
    EXPECT_EQ(zoneFirstBlock(0) + kZoneBlocks - 1, 15);
    EXPECT_EQ(zoneFirstBlock(11), 275);
    EXPECT_EQ(zoneFirstBlock(79), 1975);
    EXPECT_EQ(zoneFirstBlock(79) + kZoneBlocks - 1, 1990);
    EXPECT_EQ(kCatalogFirstBlock, 2000);
    EXPECT_EQ(kCatalogFirstBlock + kCatalogBlocks - 1, 2009);
}

TEST(MemoryMap, ZoneImagesFitTheirAreasAndTheCatalogFollowsTheLastArea) {
    EXPECT_EQ(kZoneBlocks * kBlockBytes, kZoneImageBytes);
    for (int zone = 0; zone + 1 < kZoneCount; ++zone) {
        EXPECT_LT(zoneFirstBlock(zone) + kZoneBlocks - 1, zoneFirstBlock(zone + 1)) << zone;
    }
    // The whole stride counts here, not just the image: 1975 + 25 = 2000.
    EXPECT_EQ(zoneFirstBlock(kZoneCount - 1) + kZoneBlockStride, kCatalogFirstBlock);
    EXPECT_EQ(kCatalogEntryBytes * kZoneCount, kCatalogBytes);
}

}  // namespace
}  // namespace zmu
