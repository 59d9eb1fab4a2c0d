// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace zmu {
namespace {

// The transfer buffer's bytes, with junk where the catalog area will go and beyond it.
std::array<std::uint8_t, 8192> junkFilledBuffer() {
    std::array<std::uint8_t, 8192> bytes;
    // 0xEE is neither the zero padding nor a byte of the names used below, so a byte that
    // encodeCatalog() failed to write shows up.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xEE});
    return bytes;
}

std::string entryBytes(const std::array<std::uint8_t, 8192>& bytes, int zone) {
    // The explicit length of 32 keeps an entry's zero bytes in the string, so the padding is
    // compared as well as the name.
    return std::string(reinterpret_cast<const char*>(bytes.data()) + 32 * zone, 32);
}

TEST(Catalog, EntriesHoldNamesByteForByteZeroPaddedAndCutAtThirty) {
    ZoneNames names;
    names[0] = "VAL12";
    names[1] = std::string(30, 'A');
    names[2] = "0123456789012345678901234567890123";  // 34 bytes
    names[3] = "\xC2\xC0\xCB-\xF8\xE0\xF0";           // Cyrillic in Windows-1251
    names[79] = "LAST";
    auto bytes = junkFilledBuffer();
    encodeCatalog(names, bytes.data());

    EXPECT_EQ(entryBytes(bytes, 0), std::string("VAL12") + std::string(27, '\0'));
    EXPECT_EQ(entryBytes(bytes, 1), std::string(30, 'A') + std::string(2, '\0'));
    EXPECT_EQ(entryBytes(bytes, 2),
              std::string("012345678901234567890123456789") + std::string(2, '\0'));
    EXPECT_EQ(entryBytes(bytes, 3),
              std::string("\xC2\xC0\xCB-\xF8\xE0\xF0") + std::string(25, '\0'));
    EXPECT_EQ(entryBytes(bytes, 4), std::string(32, '\0'));  // an empty row
    EXPECT_EQ(entryBytes(bytes, 79), std::string("LAST") + std::string(28, '\0'));
    // The 80 entries of 32 bytes end at 2560. The last 40 bytes of the area belong to no entry and
    // must be zeroed all the same.
    for (int i = 2560; i < 2600; ++i) {
        EXPECT_EQ(bytes[static_cast<std::size_t>(i)], 0) << i;
    }
    EXPECT_EQ(bytes[2600], 0xEE);  // nothing past the area

    const ZoneNames back = decodeCatalog(bytes.data());
    EXPECT_EQ(back[0], "VAL12");
    EXPECT_EQ(back[1], std::string(30, 'A'));
    EXPECT_EQ(back[2], "012345678901234567890123456789");
    EXPECT_EQ(back[3], "\xC2\xC0\xCB-\xF8\xE0\xF0");
    EXPECT_EQ(back[4], "");
    EXPECT_EQ(back[79], "LAST");
}

TEST(Catalog, EntryWithoutTerminatorReadsAsThirtyBytesWhateverFollows) {
    auto bytes = junkFilledBuffer();
    std::memset(bytes.data(), 0, 2600);
    // Entry 7 takes bytes 224 to 255. The name fills it up to 253, which leaves only the two junk
    // bytes set below where a terminator could be.
    std::memset(bytes.data() + 32 * 7, 'Q', 30);
    bytes[32 * 7 + 30] = 'J';  // junk where the entry ends
    bytes[32 * 7 + 31] = 0xFF;
    const ZoneNames names = decodeCatalog(bytes.data());
    EXPECT_EQ(names[7], std::string(30, 'Q'));
    // Entry 8 follows directly and stays empty, so nothing of entry 7 has run over into it.
    EXPECT_EQ(names[8], "");
    // The read clears the entry's last two bytes in the buffer, as on the cassette.
    EXPECT_EQ(bytes[32 * 7 + 30], 0);
    EXPECT_EQ(bytes[32 * 7 + 31], 0);
}

TEST(Catalog, NameEndsAtItsFirstZeroByte) {
    auto bytes = junkFilledBuffer();
    std::memset(bytes.data(), 0, 2600);
    // The count of 5 takes in the zero and the CD behind it; a copy that went by string length
    // would stop after AB and leave nothing to ignore.
    std::memcpy(bytes.data() + 32 * 5, "AB\0CD", 5);
    EXPECT_EQ(decodeCatalog(bytes.data())[5], "AB");
}

}  // namespace
}  // namespace zmu
