// SPDX-License-Identifier: GPL-3.0-or-later
// put rewrites the whole image file: bytes after the data and listing that it did not write would
// be lost, so it leaves such a file alone unless --force.
#include "storage/image_file.h"
#include "storage/image_listing.h"
#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

// Names the first and the last zone, so both ends of the listing have a filled row.
CassetteImage namedImage() {
    CassetteImage image = CassetteImage::formatted();
    ZoneNames names;
    names[0] = "FIRST";
    names[79] = "LAST";
    image.setNames(names);
    return image;
}

// kData, kListing and kTrailers are initialized at run time in the order they stand here. Each
// uses the ones before it, so moving kTrailers up would build its cases from empty strings.
const std::string kData = namedImage().fileBytes().substr(0, kImageDataBytes);
const std::string kListing = catalogListing(namedImage().names());

struct TrailerCase {
    const char* label;
    std::string file;
    std::size_t kept;  // what endOfDataAndListing gives
};

// Found by googletest through the argument's namespace; a failure then shows the label instead of
// the raw bytes of the struct.
void PrintTo(const TrailerCase& c, std::ostream* os) {
    *os << c.label;
}

ZoneNames withName(std::size_t zone, const std::string& name) {
    ZoneNames names = namedImage().names();
    names[zone] = name;
    return names;
}

// A listing counts only when it is whole. One cut after 1000 bytes adds nothing to kept, which
// falls back to the end of the data. The first 50 bytes of a listing are its heading, so
// RowsOutOfOrder puts row 2 where row 1 belongs. A second image is a trailer too, however well
// formed it is.
const std::vector<TrailerCase> kTrailers = {
    {"TwoImages", kData + kListing + kData + kListing, kData.size() + kListing.size()},
    {"NotesAfterTheListing", kData + kListing + "Tool 3 worn, see N40\r\n",
     kData.size() + kListing.size()},
    {"ListingCutShort", kData + kListing.substr(0, 1000), kData.size()},
    {"NoListingHeading", kData + "\r\nsome notes\r\n", kData.size()},
    {"RowsOutOfOrder", kData + kListing.substr(0, 50) + "Zone -  2    Prog - \r\n", kData.size()},
    {"NameLongerThanAnyListingHolds",
     kData + catalogListing(withName(3, std::string(kLongestListingName + 1, 'N'))), kData.size()},
};

class ImageTrailer : public ToolTest, public ::testing::WithParamInterface<TrailerCase> {};

TEST_P(ImageTrailer, IsFoundAfterTheListing) {
    EXPECT_EQ(endOfDataAndListing(GetParam().file), GetParam().kept);
}

TEST_P(ImageTrailer, PutLeavesTheImageAsItIsAndSaysWhatWouldBeLost) {
    writeFile("c.zmu", GetParam().file);
    const RunResult run = runTool({"put", path("c.zmu"), "105", writeFile("VAL12.TXT", "X1\r\n")});
    EXPECT_EQ(run.exitCode, 2);
    // NotesAfterTheListing, for example, must report 22 bytes, the length of the note with its CR
    // LF, starting where the listing ends.
    const std::string lost = std::to_string(GetParam().file.size() - GetParam().kept);
    EXPECT_NE(run.err.find(path("c.zmu") + ": holds " + lost + " bytes from offset " +
                           std::to_string(GetParam().kept)),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
    EXPECT_EQ(readFile("c.zmu"), GetParam().file);
}

TEST_P(ImageTrailer, ForcedPutWritesTheZoneAndDropsWhatFollowsWithAWarning) {
    writeFile("c.zmu", GetParam().file);
    const RunResult run =
        runTool({"put", "--force", path("c.zmu"), "105", writeFile("VAL12.TXT", "X1\r\n")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning: " + path("c.zmu") + ": drops "), std::string::npos) << run.err;
    const std::string file = readFile("c.zmu");
    // Zone 105 holds X1; the zones around it are as they were.
    EXPECT_EQ(file.substr(0, 4 * 4096), kData.substr(0, 4 * 4096));
    // Zone 105 is index 4 and fills bytes 16384 to 20479, so the comparison resumes at 20480. It
    // stops at the end of the zones because the catalog behind them gains a name.
    EXPECT_EQ(file.substr(5 * 4096, kImageZonesBytes - 5 * 4096),
              kData.substr(5 * 4096, kImageZonesBytes - 5 * 4096));
    EXPECT_EQ(readImage("c.zmu").zone(4)[0], 0x8100);
    // The zone had no name, so it takes the program file's name without the extension.
    EXPECT_EQ(readImage("c.zmu").names()[4], "VAL12");
    // The rewritten file ends with its own listing, so a later put finds no trailer and needs no
    // --force.
    EXPECT_EQ(endOfDataAndListing(file), file.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageTrailer, ::testing::ValuesIn(kTrailers),
                         [](const ::testing::TestParamInfo<TrailerCase>& caseInfo) {
                             // googletest builds the test name from this, so labels may hold only
                             // letters, digits and underscores and must differ from each other.
                             return std::string(caseInfo.param.label);
                         });

// What the window and zmutool write is rewritten without a word: long names the zone list showed,
// a catalog name with a line end inside it, bare data.
TEST(EndOfDataAndListing, ListingsThatTheProgramsWriteAreWhole) {
    // A name of exactly the longest length still passes; kTrailers holds the other side of the
    // limit, one character more.
    const std::string longNames =
        kData + catalogListing(withName(79, std::string(kLongestListingName, 'N')));
    EXPECT_EQ(endOfDataAndListing(longNames), longNames.size());
    // The text after the line end imitates a listing row, so a reader that simply splits at line
    // ends would lose count of the rows.
    const std::string lineEndInAName = kData + catalogListing(withName(7, "A\r\nZone -  9 B"));
    EXPECT_EQ(endOfDataAndListing(lineEndInAName), lineEndInAName.size());
    // A file without a listing is complete as well: nothing follows the data, so nothing would be
    // lost.
    EXPECT_EQ(endOfDataAndListing(kData), kData.size());
    EXPECT_EQ(endOfDataAndListing(kData + kListing), kData.size() + kListing.size());
}

TEST(ListingNames, ShowControlCharactersEscaped) {
    ZoneNames names;
    names[2] = "A\r\nB";
    names[3] = "VAL12";
    const ZoneNames shown = listingNames(names);
    // Each control byte becomes four visible characters, a backslash, x and two hex digits, so the
    // name stays on one line.
    EXPECT_EQ(shown[2], "A\\x0D\\x0AB");
    EXPECT_EQ(shown[3], "VAL12");
    EXPECT_EQ(shown[0], "");
}

}  // namespace
}  // namespace zmu::tool::testing
