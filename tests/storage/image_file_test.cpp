// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/image_file.h"

#include <gtest/gtest.h>

namespace zmu {
namespace {

// Checks the text catalog built from the zone names and the image file name built from a date. The
// listing is a 50-byte heading and then 80 zone lines, each 22 bytes plus its name, so sizes and
// offsets worked out by hand reveal a byte too many or too few.
TEST(CatalogListing, EmptyCatalogGivesHeadingAndEightyShortLines) {
    const std::string listing = catalogListing(ZoneNames{});
    ASSERT_EQ(listing.size(), 50u + 80u * 22u);
    EXPECT_EQ(listing.substr(0, 50),
              "\r\n" + std::string(18, '=') + " KATALOG " + std::string(19, '=') + "\r\n");
    EXPECT_EQ(listing.substr(50, 22), "Zone -  1    Prog - \r\n");
    // Zone n starts at 50 + (n - 1) * 22, which is 226 for zone 9. The number takes two columns,
    // so zones 9 and 10 have lines of one length.
    EXPECT_EQ(listing.substr(50 + 8 * 22, 22), "Zone -  9    Prog - \r\n");
    EXPECT_EQ(listing.substr(50 + 9 * 22, 22), "Zone - 10    Prog - \r\n");
    EXPECT_EQ(listing.substr(50 + 79 * 22), "Zone - 80    Prog - \r\n");
    EXPECT_EQ(kImageDataBytes + listing.size(), 332090u);
}

TEST(CatalogListing, NamesArePrintedWholeAsTheirBytes) {
    ZoneNames names;
    names[0] = "VAL12";
    names[4] = std::string(35, 'L');   // longer than the catalog keeps
    names[79] = "\xC2\xC0\xCB %s %d";  // Cyrillic bytes and format-like text
    const std::string listing = catalogListing(names);
    // 1810 bytes without names, plus 5, 35 and 9, make 1859.
    EXPECT_EQ(listing.size(), 50u + 80u * 22u + 5u + 35u + 9u);
    EXPECT_NE(listing.find("\r\nZone -  1    Prog - VAL12\r\nZone -  2    Prog - \r\n"),
              std::string::npos);
    EXPECT_NE(listing.find("Zone -  5    Prog - " + std::string(35, 'L') + "\r\n"),
              std::string::npos);
    EXPECT_TRUE(listing.ends_with("Zone - 80    Prog - \xC2\xC0\xCB %s %d\r\n"));
}

TEST(DefaultImageFileName, IsTheDateWithUnderscores) {
    EXPECT_EQ(defaultImageFileName(2024, 3, 5), "2024_03_05.ZMU");
    EXPECT_EQ(defaultImageFileName(1999, 12, 31), "1999_12_31.ZMU");
}

}  // namespace
}  // namespace zmu
