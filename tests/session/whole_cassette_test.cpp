// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the whole cassette to an image file, restoring it and formatting it.

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "layout/memory_map.h"
#include "session/report_lines.h"
#include "storage/image_file.h"
#include "storage/zone_image.h"
#include "tests/session/session_rig.h"
#include "tests/support/file_size_limit.h"

namespace zmu::test {
namespace {

// Exchanges of a 16-block zone read: the opening status request, 17 per block, the confirming
// status request.
constexpr int kZoneReadExchanges = 2 + 16 * 17 + 2;

// Builds the text that a run over the cassette leaves: its heading, then one line for each
// finished zone. The lines count from 1 and zone indexes from 0, so progressLines(first, 39) ends
// with "39", written when zone index 38 was done.
std::vector<std::string> progressLines(std::string_view first, int zones) {
    std::vector<std::string> lines{std::string(first)};
    for (int zone = 1; zone <= zones; ++zone) {
        lines.push_back(std::to_string(zone));
    }
    return lines;
}

// The whole cassette's bytes, zones and catalog area, as an image file holds them.
std::string cassetteData(const AdapterEmulator& adapter) {
    std::string bytes;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const std::vector<std::uint8_t> image = zoneBytes(adapter, zone);
        bytes.append(image.begin(), image.end());
    }
    const std::vector<std::uint8_t> catalog = catalogBytes(adapter);
    bytes.append(catalog.begin(), catalog.end());
    // The catalog area of an image is larger than the catalog blocks on the cassette, and the rest
    // is filled with zeros.
    bytes.append(kCatalogAreaBytes - kCatalogBytes, '\0');
    return bytes;
}

// The names sit in the first and the last zone, and so in the first and the last catalog block.
// The tests that break a catalog write rely on this to tell new blocks from old ones.
ZoneNames someNames() {
    ZoneNames names;
    names[0] = cp("ПРИМЕР 12357");
    names[79] = "LAST";
    return names;
}

TEST(SaveCassette, WritesEveryZoneTheCatalogAndTheListing) {
    SessionRig rig;
    fillCassetteWithPattern(rig.adapter, 7);
    writeCatalogToCassette(rig.adapter, someNames());
    const std::string path = rig.folder.file("2024_03_05.ZMU");
    ZoneNames listing = someNames();
    // This name is not on the cassette. It must appear in the listing, which is made from the
    // argument, and not in the catalog bytes, which are copied from the cassette.
    listing[5] = "SHOWN ONLY IN THE LIST";

    const CassetteSave save = rig.session.saveCassette(path, listing, rig.text);
    ASSERT_EQ(save.file, FileOutcome::Done);
    ASSERT_EQ(save.status, LinkStatus::Ok);
    EXPECT_EQ(readFile(path), cassetteData(rig.adapter) + catalogListing(listing));
    std::vector<std::string> expected = progressLines(kSaveCassetteLine, kZoneCount);
    expected.emplace_back(kCatalogDoneLine);
    EXPECT_EQ(rig.text.lines, expected);
    EXPECT_EQ(rig.text.clears, 1);
    EXPECT_EQ(rig.text.lastDone, rig.text.lastTotal);
    // 1290 blocks: 16 for each of the 80 zones and 10 for the catalog.
    EXPECT_EQ(rig.text.lastTotal, 80 * 16 + 10);
    EXPECT_FALSE(fileExists(path + ".partial"));
}

TEST(SaveCassette, ControlCharactersOfANameAreEscapedInTheListing) {
    SessionRig rig;
    const std::string path = rig.folder.file("names.zmu");
    ZoneNames listing;
    // Written raw, the CR LF would end the entry and start a line that reads like an entry for
    // zone 99. Escaped, each control byte becomes \x and two hex digits: \x0D\x0A.
    listing[0] = "A\r\nZone - 99    Prog - FALSE";
    ASSERT_EQ(rig.session.saveCassette(path, listing, rig.text).status, LinkStatus::Ok);
    const std::string bytes = readFile(path);
    EXPECT_NE(bytes.find("Prog - A\\x0D\\x0AZone - 99"), std::string::npos);
    EXPECT_EQ(bytes.find("\r\nZone - 99"), std::string::npos);
}

TEST(SaveCassette, EmptyCassetteGivesTheSmallestImage) {
    SessionRig rig;
    const std::string path = rig.folder.file("empty.zmu");
    ASSERT_EQ(rig.session.saveCassette(path, ZoneNames{}, rig.text).status, LinkStatus::Ok);
    // The image data take 330280 bytes, and the listing with no names adds the other 1810.
    EXPECT_EQ(readFile(path).size(), 332090u);
}

TEST(SaveCassette, LinkFailureKeepsTheOldFileAndTheZonesReadBesideIt) {
    struct Case {
        const char* name;
        // Equals the number of zones read in full before the link goes.
        int failingZone;  // 80: the catalog
    };
    for (const Case c :
         {Case{"AtZone40", 39}, Case{"AtTheFirstZone", 0}, Case{"AtTheCatalog", 80}}) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        fillCassetteWithPattern(rig.adapter, 3);
        const std::string path = rig.folder.file("backup.zmu");
        writeFile(path, "yesterday's backup");
        // Each zone before the failing one takes 276 exchanges, and 40 more lead into its third
        // block. For zone 39 that is 39 * 276 + 40 = 10804. For the value 80 it is 22120, past the
        // last zone and inside the catalog read.
        rig.adapter.unplugAtExchange(c.failingZone * kZoneReadExchanges + 40);

        const CassetteSave save = rig.session.saveCassette(path, ZoneNames{}, rig.text);
        // The file outcome stays Done because no file operation failed. Only the status tells that
        // the image is incomplete.
        EXPECT_EQ(save.file, FileOutcome::Done);
        EXPECT_EQ(save.status, LinkStatus::LinkFailure);
        EXPECT_EQ(save.zonesRead, c.failingZone);
        EXPECT_EQ(readFile(path), "yesterday's backup");
        // No zone was finished, so there is nothing worth keeping and no partial file.
        if (c.failingZone == 0) {
            EXPECT_TRUE(save.partialPath.empty());
            EXPECT_FALSE(fileExists(path + ".partial"));
        } else {
            ASSERT_EQ(save.partialPath, path + ".partial");
            const std::string partial = readFile(save.partialPath);
            // The partial file holds whole zones only. The blocks already read from the failing
            // zone are left out.
            EXPECT_EQ(partial,
                      cassetteData(rig.adapter)
                          .substr(0, static_cast<std::size_t>(c.failingZone) * kZoneImageBytes));
        }
        // A zone's line appears once the zone is read, so the failing zone has none. When the
        // catalog fails, all 80 lines are there but the catalog's closing line is not.
        EXPECT_EQ(rig.text.lines, progressLines(kSaveCassetteLine, c.failingZone));
        EXPECT_FALSE(rig.session.link().hasDevice());
    }
}

TEST(SaveCassette, DiskFullLeavesTheOldFileWhole) {
    SessionRig rig;
    fillCassetteWithPattern(rig.adapter, 4);
    const std::string path = rig.folder.file("2024_03_05.ZMU");
    const std::string yesterday(kImageDataBytes + 2000, 'y');
    writeFile(path, yesterday);
    CassetteSave save;
    {
        // The limit lives only as long as the inner block. The old file is larger than 100000
        // bytes, so it has to be written before the limit applies.
        const FileSizeLimit full(100000);
        save = rig.session.saveCassette(path, ZoneNames{}, rig.text);
    }
    EXPECT_EQ(save.file, FileOutcome::CannotWrite);
    // The cassette was read without trouble; the file outcome alone carries this failure.
    EXPECT_EQ(save.status, LinkStatus::Ok);
    EXPECT_EQ(readFile(path), yesterday);
    EXPECT_NE(rig.text.lines.back(), std::string(kCatalogDoneLine));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(
                  std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                  std::filesystem::directory_iterator{}),
              1);
}

TEST(SaveCassette, CassettePulledDuringTheLastZoneIsNotASave) {
    SessionRig rig;
    const std::string path = rig.folder.file("pulled.zmu");
    // 79 whole zones take 79 * 276 = 21804 exchanges, so 100 more fall in the middle of the last
    // zone.
    rig.adapter.removeCassetteAtExchange(79 * kZoneReadExchanges + 100);
    const CassetteSave save = rig.session.saveCassette(path, ZoneNames{}, rig.text);
    EXPECT_EQ(save.status, LinkStatus::NoCassette);
    EXPECT_EQ(save.zonesRead, 79);
    // Having 79 of the 80 zones is still a failed save, so nothing appears under the requested
    // name.
    EXPECT_FALSE(fileExists(path));
}

TEST(SaveCassette, FileThatCannotBeCreatedStopsBeforeTheCassetteIsRead) {
    SessionRig rig;
    for (const std::string& path : {rig.folder.file("no such folder/a.zmu"), rig.folder.file("")}) {
        const CassetteSave save = rig.session.saveCassette(path, ZoneNames{}, rig.text);
        EXPECT_EQ(save.file, FileOutcome::CannotCreate) << path;
        // Whether a file can be created is settled first, so a bad path costs no cassette read and
        // leaves the window's text as it was.
        EXPECT_TRUE(rig.adapter.sentCommands().empty());
        EXPECT_TRUE(rig.text.lines.empty());
    }
}

TEST(ReadCassetteImage, TakesTheImageAndIgnoresWhatFollows) {
    SessionRig rig;
    const std::string path = rig.folder.file("long.zmu");
    const std::string bytes = patternImageData(17);
    writeFile(path, bytes + "listing and notes");
    const ImageRead read = CassetteSession::readCassetteImage(path);
    ASSERT_TRUE(read.image.has_value());
    // fileBytes puts a listing behind the data, so the comparison stops where the image data end.
    EXPECT_EQ(read.image->fileBytes(ZoneNames{}).substr(0, kImageDataBytes), bytes);
}

TEST(ReadCassetteImage, MissingOrShortFileIsNoImage) {
    SessionRig rig;
    EXPECT_EQ(CassetteSession::readCassetteImage(rig.folder.file("missing.zmu")).file,
              FileOutcome::CannotOpen);
    EXPECT_EQ(CassetteSession::readCassetteImage(rig.folder.file("")).file,
              FileOutcome::CannotOpen);
    const std::string path = rig.folder.file("short.zmu");
    // One byte short of an image, the closest a file can come without being accepted.
    writeFile(path, std::string(kImageDataBytes - 1, '\0'));
    const ImageRead read = CassetteSession::readCassetteImage(path);
    // Reading the file succeeded, so the outcome is Done. A caller must test image as well, and
    // reason then mentions the size found.
    EXPECT_EQ(read.file, FileOutcome::Done);
    EXPECT_FALSE(read.image.has_value());
    EXPECT_NE(read.reason.find("330279"), std::string::npos);
}

// An image whose every zone and the catalog differ from what the cassette holds.
CassetteImage imageToRestore() {
    SessionRig source;
    fillCassetteWithPattern(source.adapter, 11);
    writeCatalogToCassette(source.adapter, someNames());
    // The dereference needs data of exactly an image's length, which cassetteData gives by filling
    // up the catalog area.
    return *CassetteImage::fromFileBytes(cassetteData(source.adapter));
}

TEST(RestoreCassette, WritesEveryZoneAndTheCatalogAndReadsTheNamesBack) {
    SessionRig rig;
    const CassetteImage image = imageToRestore();
    const CassetteWrite restore = rig.session.restoreCassette(image, rig.text);
    ASSERT_EQ(restore.status, LinkStatus::Ok);
    EXPECT_EQ(cassetteData(rig.adapter), image.fileBytes(ZoneNames{}).substr(0, kImageDataBytes));
    ASSERT_TRUE(restore.names.has_value());
    // These names are read from the cassette after the write, not copied from the image, as the
    // failed catalog write further down shows.
    EXPECT_EQ(*restore.names, someNames());
    std::vector<std::string> expected = progressLines(kRestoreCassetteLine, kZoneCount);
    expected.emplace_back(kCatalogDoneLine);
    EXPECT_EQ(rig.text.lines, expected);
    EXPECT_EQ(rig.text.lastDone, rig.text.lastTotal);
}

TEST(RestoreCassette, FailureAtAZoneLeavesTheLaterZonesAndTheCatalog) {
    SessionRig rig;
    fillCassetteWithPattern(rig.adapter, 5);
    const std::string before = cassetteData(rig.adapter);
    // The third block of zone 39 refuses the write. Zones go out in order, so everything before
    // that block must be new and everything from it on must be old.
    rig.adapter.failWriteAtBlock(zoneFirstBlock(39) + 2);
    const CassetteImage image = imageToRestore();
    const std::string wanted = image.fileBytes(ZoneNames{});

    const CassetteWrite restore = rig.session.restoreCassette(image, rig.text);
    EXPECT_EQ(restore.status, LinkStatus::WriteError);
    EXPECT_FALSE(restore.catalogReached);
    const std::string after = cassetteData(rig.adapter);
    const std::size_t zone39 = 39 * kZoneImageBytes;
    // The border lies two blocks into zone 39: the blocks written before the failure stay on the
    // cassette and are not rolled back.
    EXPECT_EQ(after.substr(0, zone39 + 2 * kBlockBytes),
              wanted.substr(0, zone39 + 2 * kBlockBytes));
    EXPECT_EQ(after.substr(zone39 + 2 * kBlockBytes), before.substr(zone39 + 2 * kBlockBytes));
    // 39 lines for zones 0 to 38; zone 39 was begun but not finished.
    EXPECT_EQ(rig.text.lines, progressLines(kRestoreCassetteLine, 39));
}

TEST(RestoreCassette, FailedCatalogWriteReadsTheNamesTheCassetteNowHolds) {
    SessionRig rig;
    ZoneNames old;
    // Every zone gets a name, so that an entry the restore has overwritten can be told from one it
    // did not reach.
    for (auto& name : old) {
        name = "OLD";
    }
    writeCatalogToCassette(rig.adapter, old);
    rig.adapter.failWriteAtBlock(kCatalogFirstBlock + 5);
    const CassetteWrite restore = rig.session.restoreCassette(imageToRestore(), rig.text);
    EXPECT_EQ(restore.status, LinkStatus::WriteError);
    // Tells the caller that names on the cassette may have changed although the restore failed, so
    // the old list can no longer be relied on.
    EXPECT_TRUE(restore.catalogReached);
    ASSERT_TRUE(restore.names.has_value());
    // Blocks 2000..2004 hold the new names (zones 0..39), the rest the old ones.
    ZoneNames expected = old;
    expected[0] = someNames()[0];
    // The image has no names for zones 1 to 39, so their "OLD" becomes empty. Five written blocks
    // with eight names each make up these 40 zones.
    for (int zone = 1; zone < 40; ++zone) {
        expected[zone] = "";
    }
    EXPECT_EQ(*restore.names, expected);
    // All zones were finished, but the catalog's closing line is missing because its write failed.
    EXPECT_EQ(rig.text.lines, progressLines(kRestoreCassetteLine, kZoneCount));
}

TEST(RestoreCassette, LostLinkAtTheCatalogLeavesTheNamesUnknown) {
    SessionRig rig;
    const int zoneWriteExchanges = 2 + 16 * 11;  // query, then 8 loads, a commit, one poll a block
    // A zone write takes 2 + 16 * 11 = 178 exchanges, so the link goes at 80 * 178 + 30 = 14270,
    // after the last zone and during the catalog write.
    rig.adapter.unplugAtExchange(80 * zoneWriteExchanges + 30);
    const CassetteWrite restore = rig.session.restoreCassette(imageToRestore(), rig.text);
    EXPECT_EQ(restore.status, LinkStatus::LinkFailure);
    EXPECT_TRUE(restore.catalogReached);
    // The catalog may be half written and can no longer be read, so no names are given instead of
    // the image's or the old ones.
    EXPECT_FALSE(restore.names.has_value());
}

TEST(FormatCassette, WritesTheEmptyImageToEveryZoneAndEmptiesTheCatalog) {
    SessionRig rig;
    fillCassetteWithPattern(rig.adapter, 9);
    const CassetteWrite format = rig.session.formatCassette(rig.text);
    ASSERT_EQ(format.status, LinkStatus::Ok);
    ASSERT_TRUE(format.names.has_value());
    EXPECT_EQ(*format.names, ZoneNames{});
    EXPECT_EQ(catalogBytes(rig.adapter), std::vector<std::uint8_t>(kCatalogBytes, 0));
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const std::vector<std::uint16_t> words = zoneWords(rig.adapter, zone);
        for (int frame = 0; frame < kZoneFrames; ++frame) {
            // ASSERT stops at the first wrong word; EXPECT could report thousands of them over all
            // the zones.
            ASSERT_EQ(words[2 * frame], 0x8000) << zone;
            ASSERT_EQ(words[2 * frame + 1], 0) << zone;
        }
        EXPECT_EQ(words[kChecksumWord], 0x8000);
        EXPECT_EQ(words[kOnesFirstWord], 1);
        EXPECT_EQ(words[kOnesLastWord], 1);
    }
    std::vector<std::string> expected = progressLines(kFormatCassetteLine, kZoneCount);
    // A format closes with the OK line, where a save or a restore closes with the catalog line.
    expected.emplace_back(kOkLine);
    EXPECT_EQ(rig.text.lines, expected);
}

// The empty zone image sets the frames, the checksum and the fixed words; the words it leaves
// alone are sent as the transfer buffer last received them, here from a zone read.
TEST(FormatCassette, WordsTheEmptyImageLeavesAloneComeFromTheTransferBuffer) {
    SessionRig rig;
    const std::vector<std::uint16_t> kept = markKeptWords(rig.adapter, 7, 3);
    // This read has to come before the format, because it is what puts the marked words of zone 7
    // into the transfer buffer.
    ASSERT_EQ(rig.session.readZone(7, DecodeView::Sentences, rig.text), LinkStatus::Ok);
    const CassetteWrite format = rig.session.formatCassette(rig.text);
    ASSERT_EQ(format.status, LinkStatus::Ok);
    // The first zone, the zone that was read and the last one: the same buffer words go to all of
    // them, not just back to zone 7.
    for (const int zone : {0, 7, 79}) {
        const std::vector<std::uint16_t> words = zoneWords(rig.adapter, zone);
        // The comparison starts two words after the checksum and runs to the end of the zone.
        EXPECT_EQ(std::vector<std::uint16_t>(words.begin() + kChecksumWord + 2, words.end()),
                  std::vector<std::uint16_t>(kept.begin() + kChecksumWord + 2, kept.end()))
            << zone;
        EXPECT_EQ(words[kChecksumWord], 0x8000);
    }
    EXPECT_EQ(rig.text.lastDone, rig.text.lastTotal);
}

TEST(FormatCassette, FailedCatalogWriteEndsWithoutOKAndReadsTheNamesBack) {
    SessionRig rig;
    writeCatalogToCassette(rig.adapter, someNames());
    // The last of the ten catalog blocks. Blocks 0 to 8 are emptied before it, so the name of zone
    // 0 is gone and that of zone 79 survives.
    rig.adapter.failWriteAtBlock(kCatalogFirstBlock + 9);
    const CassetteWrite format = rig.session.formatCassette(rig.text);
    EXPECT_EQ(format.status, LinkStatus::WriteError);
    ASSERT_TRUE(format.names.has_value());
    ZoneNames expected;
    expected[79] = "LAST";  // the last block kept its old entries
    EXPECT_EQ(*format.names, expected);
    // Just the heading and the 80 zone lines; the OK line would claim a finished format.
    EXPECT_EQ(rig.text.lines, progressLines(kFormatCassetteLine, kZoneCount));
}

TEST(FormatCassette, FailureAtAZoneLeavesTheNames) {
    SessionRig rig;
    writeCatalogToCassette(rig.adapter, someNames());
    // Early enough to fall among the zone writes, so the catalog is never started.
    rig.adapter.removeCassetteAtExchange(500);
    const CassetteWrite format = rig.session.formatCassette(rig.text);
    EXPECT_EQ(format.status, LinkStatus::NoCassette);
    EXPECT_FALSE(format.catalogReached);
    // The names are taken from the emulated cassette directly, since the session cannot read a
    // cassette that has been pulled out.
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), someNames());
}

}  // namespace
}  // namespace zmu::test
