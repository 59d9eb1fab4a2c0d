// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

using ListCommand = ToolTest;

// Splits the output at line feeds and leaves them out. For "a\nb\n" it pushes "a" and "b" and ends
// with start at 4, the text's size.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
    }
    // Text after the last line feed is not pushed, but leaves start short of the size and fails
    // here. EXPECT is used because ASSERT cannot return from a function that gives a value.
    EXPECT_EQ(start, text.size()) << "output must end with a line end";
    return lines;
}

TEST_F(ListCommand, ShowsEveryZoneWithItsNameInUtf8AndItsState) {
    CassetteImage image = CassetteImage::formatted();
    // Zone 102: a program with its true checksum; zone 103: a damaged checksum word.
    auto ok = image.zone(1);
    ok[0] = 0x8300;
    ok[1] = 0x0077;
    ok[2000] = 0xB286;
    auto damaged = image.zone(2);
    damaged[0] = 0x8300;
    damaged[1] = 0x0077;
    // One more than the true checksum 0xB286 for the same G77 program as in zone 102, so only the
    // checksum word is wrong.
    damaged[2000] = 0xB287;
    // Zone 180: empty frames with junk value words and no checksum still count as empty.
    image.zone(79)[1] = 0x1234;
    // Word 2 opens frame 1. Clearing it drops the top bit as well, and a frame without that bit
    // must still count as empty.
    image.zone(79)[2] = 0x0000;
    ZoneNames names;
    names[0] = "BLANK";
    names[1] = "\xC2\xC0\xCB\x31\x32";  // "ВАЛ12"
    names[2] = "BROKEN";
    image.setNames(names);
    writeImage("c.zmu", image);

    const RunResult run = runTool({"list", path("c.zmu")});
    EXPECT_EQ(run.exitCode, 1);  // a zone is damaged
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 80u);
    EXPECT_EQ(lines[0], "101\tBLANK\tempty");
    EXPECT_EQ(lines[1], "102\tВАЛ12\tok");
    EXPECT_EQ(lines[2], "103\tBROKEN\tchecksum mismatch");
    // A zone without a name keeps its column, so two tabs stand together and the state stays in
    // the third field.
    EXPECT_EQ(lines[3], "104\t\tempty");
    EXPECT_EQ(lines[79], "180\t\tempty");
}

TEST_F(ListCommand, ImageWithoutDamageExitsZeroAndTheListingIsNotWhereNamesComeFrom) {
    CassetteImage image = CassetteImage::formatted();
    ZoneNames catalog;
    catalog[4] = "VAL12";
    image.setNames(catalog);
    ZoneNames shownInWindow = catalog;
    shownInWindow[4] = "A NAME THAT ONLY THE LISTING SHOWS IN FULL";
    // The third argument sets the names in the readable listing, which now disagrees with the
    // catalog inside the image for zone 105.
    writeImage("c.zmu", image, shownInWindow);

    const RunResult run = runTool({"list", path("c.zmu")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The line ends on both sides pin the whole line, so a longer name or another state would not
    // match.
    EXPECT_NE(run.out.find("\n105\tVAL12\tempty\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace zmu::tool::testing
