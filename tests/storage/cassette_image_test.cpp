// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/cassette_image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zmu {
namespace {

// Pins down the byte layout of a cassette image: 80 zones of 2048 sixteen-bit words from offset 0,
// a 2600-byte catalog area at 327680 and a text listing from 330280. The tests fill an image
// through its zones, catalog area or names, turn it into file bytes and check offsets there, or
// take file bytes back into an image. This helper puts a word together from its low byte first,
// whatever the byte order of the machine. The offset must leave two bytes in the string.
std::uint16_t wordAt(const std::string& bytes, std::size_t byteOffset) {
    // Going through uint8_t keeps a char of 0x80 or more from being sign-extended: 0xCD must stay
    // 0x00CD when 0xAB is joined to it as the high byte.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[byteOffset]) |
                                      static_cast<std::uint8_t>(bytes[byteOffset + 1]) << 8);
}

TEST(CassetteImage, FormattedImageFileIsWhatSavingAFreshlyFormattedCassetteGives) {
    const std::string file = CassetteImage::formatted().fileBytes();
    // The data take 80 * 4096 + 2600 = 330280 bytes, so the listing of a cassette without names
    // takes the other 1810. The size is asserted first because wordAt() indexes without a check.
    ASSERT_EQ(file.size(), 332090u);
    for (int zone = 0; zone < 80; ++zone) {
        const std::size_t base = static_cast<std::size_t>(zone) * 4096;
        for (int w = 0; w < 2048; ++w) {
            std::uint16_t expected = 0;
            if (w <= 2000) {
                expected = w % 2 == 0 ? 0x8000 : 0x0000;
            } else if (w >= 2011 && w <= 2023) {
                expected = 1;
            }
            ASSERT_EQ(wordAt(file, base + 2 * static_cast<std::size_t>(w)), expected)
                << "zone " << zone << " word " << w;
        }
    }
    EXPECT_EQ(file.substr(327680, 2600), std::string(2600, '\0'));
    EXPECT_EQ(file.substr(330280), catalogListing(ZoneNames{}));
}

TEST(CassetteImage, ZonesLieAtTheirOffsetsLowByteFirst) {
    CassetteImage image;
    image.zone(0)[0] = 0x1234;
    image.zone(79)[2047] = 0xABCD;
    image.catalogArea()[0] = 'V';
    const std::string file = image.fileBytes();
    EXPECT_EQ(file[0], '\x34');
    EXPECT_EQ(file[1], '\x12');
    // Zone 79 starts at 323584, so its last word is at 327678, in the two bytes just before the
    // catalog area.
    EXPECT_EQ(wordAt(file, 79 * 4096 + 2 * 2047), 0xABCD);
    EXPECT_EQ(file[327680], 'V');
}

TEST(CassetteImage, FewerBytesThanTheDataAreNoImage) {
    EXPECT_FALSE(CassetteImage::fromFileBytes(std::string(330279, '\0')).has_value());
    EXPECT_FALSE(CassetteImage::fromFileBytes("").has_value());
    EXPECT_TRUE(CassetteImage::fromFileBytes(std::string(330280, '\0')).has_value());
}

TEST(CassetteImage, LongerFileReadsAsItsFirstDataBytes) {
    CassetteImage original = CassetteImage::formatted();
    original.zone(3)[5] = 0x0BAD;
    ZoneNames names;
    names[3] = "VAL12";
    original.setNames(names);
    const std::string file = original.fileBytes() + "anything at all after the listing";

    const auto read = CassetteImage::fromFileBytes(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->zone(3)[5], 0x0BAD);
    EXPECT_EQ(read->names()[3], "VAL12");
    EXPECT_EQ(read->fileBytes(), original.fileBytes());
}

TEST(CassetteImage, NamesReadLikeTheCatalogWithoutChangingTheArea) {
    CassetteImage image;
    std::memset(image.catalogArea().data() + 64, 'N', 32);  // entry 2 with no terminator at all
    const ZoneNames names = image.names();
    EXPECT_EQ(names[2], std::string(30, 'N'));
    // decodeCatalog() zeroes an entry's last two bytes in the buffer it is given; here the image's
    // own byte must still stand after the read.
    EXPECT_EQ(image.catalogArea()[64 + 31], 'N');
}

TEST(CassetteImage, SetNamesCutsToThirtyWhileTheListingKeepsTheWholeName) {
    CassetteImage image;
    ZoneNames names;
    names[0] = std::string(40, 'x');
    image.setNames(names);
    EXPECT_EQ(image.names()[0], std::string(30, 'x'));
    // Given names, the listing shows all 40 letters. Without an argument it uses the catalog's
    // names, already cut to 30, so a run of 31 is not found.
    const std::string file = image.fileBytes(names);
    EXPECT_NE(file.find("Prog - " + std::string(40, 'x') + "\r\n", 330280), std::string::npos);
    EXPECT_EQ(image.fileBytes().find(std::string(31, 'x'), 330280), std::string::npos);
}

TEST(HasOnlyListingAfterData, AcceptsNothingOrOurListingAndRefusesOtherData) {
    const std::string data(330280, '\0');
    EXPECT_TRUE(hasOnlyListingAfterData(data));
    EXPECT_TRUE(hasOnlyListingAfterData(data + catalogListing(ZoneNames{})));
    EXPECT_FALSE(hasOnlyListingAfterData(data + "some other data"));
    // A lone line end counts as other data too, though the listing's own lines end in the same two
    // bytes.
    EXPECT_FALSE(hasOnlyListingAfterData(data + "\r\n"));
}

}  // namespace
}  // namespace zmu
