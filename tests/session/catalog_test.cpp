// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog between the names and the cassette.
#include <algorithm>

#include "layout/memory_map.h"
#include "tests/session/session_rig.h"
#include "tests/support/case_name.h"

namespace zmu::test {
namespace {

// Cuts the raw entry out of the catalog bytes, so a test can check what was stored without relying
// on ReadCatalog. With 32-byte entries, zone 2 is bytes 64 to 95. The zone must be below
// kZoneCount, as the range is not checked.
std::vector<std::uint8_t> entryOnCassette(const AdapterEmulator& adapter, int zone) {
    const std::vector<std::uint8_t> catalog = catalogBytes(adapter);
    return {catalog.begin() + zone * kCatalogEntryBytes,
            catalog.begin() + (zone + 1) * kCatalogEntryBytes};
}

// Every zone named, so that a write or read that shifts or drops entries shows.
ZoneNames distinctNames() {
    ZoneNames names;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        names[zone] = "PROG " + std::to_string(zone);
    }
    return names;
}

// One name to write and the name expected afterwards, both in UTF-8. The two differ only where the
// name is too long to be kept whole. The zone picks the entry that gets the name.
struct NameCase {
    const char* name;
    const char* utf8;
    const char* readBack;
    int zone;
};

class CatalogNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(CatalogNames, RoundTripThroughTheCassetteKeepingThirtyBytes) {
    const NameCase& c = GetParam();
    SessionRig rig;
    ZoneNames names = distinctNames();
    // The other zones keep their distinct names, so a long name that spills into the next entry
    // changes a neighbour and fails the comparison of all names below.
    names[c.zone] = cp(c.utf8);
    ASSERT_EQ(rig.session.WriteCatalog(names, rig.text), LinkStatus::Ok);

    // Zero-filled to the full entry, so the comparison covers the bytes after the name too: a name
    // of 30 bytes must still be followed by two zeros.
    std::vector<std::uint8_t> expected(kCatalogEntryBytes, 0);
    const std::string stored = cp(c.readBack);
    std::copy(stored.begin(), stored.end(), expected.begin());
    EXPECT_EQ(entryOnCassette(rig.adapter, c.zone), expected);

    const CatalogRead read = rig.session.ReadCatalog(rig.text);
    ASSERT_EQ(read.status, LinkStatus::Ok);
    ZoneNames expectedNames = distinctNames();
    expectedNames[c.zone] = stored;
    EXPECT_EQ(read.names, expectedNames);
    EXPECT_TRUE(rig.text.lines.empty());  // the catalog adds no line of its own
}

// Thirty is a limit on stored bytes, not on UTF-8 bytes: thirty Cyrillic letters take 60 bytes in
// UTF-8 and still have to come back whole. The 31-character name loses just its final 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogNames,
    ::testing::Values(
        NameCase{"Short", "VAL12", "VAL12", 0},
        NameCase{"CyrillicOneByteALetter", "ВАЛ ЗУБЧАТЫЙ №7 ёЁ", "ВАЛ ЗУБЧАТЫЙ №7 ёЁ", 41},
        NameCase{"Exactly30Bytes", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 79},
        NameCase{"ThirtyOneKeepsThirty", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 8},
        NameCase{"LongCyrillicKeepsThirtyLetters", "ЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЖЖЖ",
                 "ЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩ", 9},
        NameCase{"Empty", "", "", 3}),
    CaseName{});

TEST(Catalog, EntryWithoutAZeroByteReadsAsThirtyBytes) {
    SessionRig rig;
    std::vector<std::uint8_t> catalog(kCatalogBytes, 0);
    // Only entry 2 is filled. Its neighbours stay zero, so a read that runs on past the entry or
    // starts too early shows in names 1 and 3.
    std::fill(catalog.begin() + 2 * kCatalogEntryBytes, catalog.begin() + 3 * kCatalogEntryBytes,
              0xC0);  // "А" in all 32 bytes, terminators included
    rig.adapter.writeBytes(kCatalogFirstBlock, catalog);
    const CatalogRead read = rig.session.ReadCatalog(rig.text);
    ASSERT_EQ(read.status, LinkStatus::Ok);
    EXPECT_EQ(read.names[2], std::string(30, '\xC0'));
    EXPECT_EQ(read.names[1], "");
    EXPECT_EQ(read.names[3], "");
}

TEST(Catalog, WriteFillsTheWholeWorkingAreaWhateverTheBufferHeld) {
    SessionRig rig;
    loadDemoCassette(rig.adapter);
    // Leaves the data of a zone in the session's buffers, so zeros found after the catalog write
    // must come from the write itself.
    ASSERT_EQ(rig.session.readZone(0, DecodeView::Sentences, rig.text), LinkStatus::Ok);
    ZoneNames names;
    names[1] = "B";
    ASSERT_EQ(rig.session.WriteCatalog(names, rig.text), LinkStatus::Ok);
    std::vector<std::uint8_t> expected(kCatalogBytes, 0);
    // Entry 1 starts at byte 32. All other names are empty, so this is the only byte that is not
    // zero.
    expected[kCatalogEntryBytes] = 'B';
    EXPECT_EQ(catalogBytes(rig.adapter), expected);
    // The rest of the working area lies past the bytes compared above, so it is checked in the
    // transfer buffer.
    const std::uint8_t* area = rig.session.buffers().transferBytes();
    EXPECT_TRUE(std::all_of(area + kCatalogBytes, area + kCatalogAreaBytes,
                            [](std::uint8_t b) { return b == 0; }));
}

TEST(Catalog, FailedWriteKeepsTheHandleForAWriteErrorAndDropsItForALostLink) {
    SessionRig rig;
    // The second catalog block is the one that fails, so the error comes in the middle of the
    // write.
    rig.adapter.failWriteAtBlock(kCatalogFirstBlock + 1);
    EXPECT_EQ(rig.session.WriteCatalog(distinctNames(), rig.text), LinkStatus::WriteError);
    EXPECT_TRUE(rig.session.link().hasDevice());

    // No new device search comes between the two writes: the second starts on the handle the first
    // one kept.
    rig.adapter.unplug();
    EXPECT_EQ(rig.session.WriteCatalog(distinctNames(), rig.text), LinkStatus::LinkFailure);
    EXPECT_FALSE(rig.session.link().hasDevice());
}

TEST(Catalog, ReadWithoutACassetteReportsIt) {
    SessionRig rig;
    rig.adapter.removeCassette();
    EXPECT_EQ(rig.session.ReadCatalog(rig.text).status, LinkStatus::NoCassette);
    // A missing cassette is not a lost link, so the handle has to stay.
    EXPECT_TRUE(rig.session.link().hasDevice());
}

TEST(Catalog, CassettePulledDuringTheReadIsNotAReadCatalog) {
    SessionRig rig;
    writeCatalogToCassette(rig.adapter, distinctNames());
    // The opening query, then the fetch of the third block: 2 + 2 * 17 + 1.
    rig.adapter.removeCassetteAtExchange(2 + 2 * 17 + 1);
    // Two blocks have already been fetched by exchange 37, yet a partly read catalog must not be
    // reported as Ok.
    EXPECT_EQ(rig.session.ReadCatalog(rig.text).status, LinkStatus::NoCassette);
}

TEST(Catalog, ProgressCountsTheTenBlocks) {
    SessionRig rig;
    ASSERT_EQ(rig.session.ReadCatalog(rig.text).status, LinkStatus::Ok);
    EXPECT_EQ(rig.text.lastDone, kCatalogBlocks);
    EXPECT_EQ(rig.text.lastTotal, kCatalogBlocks);
    EXPECT_EQ(rig.text.progressCalls, kCatalogBlocks + 1);  // 0 first, then after each block
}

}  // namespace
}  // namespace zmu::test
