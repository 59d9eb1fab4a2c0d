// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/link/link_rig.h"

namespace zmu::test {
namespace {

// Writes 16 blocks from block 75 through the link, compares them with what the emulator stored,
// then reads them back, so a mistake made alike in both directions cannot cancel out unseen.
TEST(TransferRoundTrip, ZoneWrittenThenReadBackArrivesUnchanged) {
    LinkRig rig;
    const std::vector<std::uint8_t> zone = patternBlocks(16, 9);
    ASSERT_EQ(rig.link.WriteBlocks(25 * 3, 16, zone.data()), LinkStatus::Ok);
    EXPECT_EQ(rig.adapter.readBytes(75, 16), zone);

    std::vector<std::uint8_t> target(8192, 0xEE);
    ASSERT_EQ(rig.link.ReadBlocks(25 * 3, 16, target.data()), LinkStatus::Ok);
    EXPECT_TRUE(std::equal(zone.begin(), zone.end(), target.begin()));
    EXPECT_EQ(rig.link.lastStatus(), LinkStatus::Ok);
}

}  // namespace
}  // namespace zmu::test
