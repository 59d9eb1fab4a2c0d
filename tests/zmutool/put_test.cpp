// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>

#include "codec/zone_checksum.h"
#include "storage/image_lock.h"
#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

using PutCommand = ToolTest;

// A cassette whose zones hold values of their own in the words a zone write leaves alone.
CassetteImage imageWithOwnWords() {
    CassetteImage image = CassetteImage::formatted();
    for (int zone = 0; zone < 80; ++zone) {
        auto words = image.zone(zone);
        for (int w = 2001; w < 2048; ++w) {
            words[static_cast<std::size_t>(w)] =
                static_cast<std::uint16_t>(0x4000 + zone * 64 + w % 64);
        }
    }
    ZoneNames names;
    names[0] = "FIRST";
    names[4] = "OLD NAME";
    names[79] = "LAST";
    image.setNames(names);
    return image;
}

TEST_F(PutCommand, WritesFramesChecksumAndFixedWordsOverTheZonesOwnWords) {
    const CassetteImage before = imageWithOwnWords();
    writeImage("c.zmu", before);
    const RunResult run =
        runTool({"put", path("c.zmu"), "105", writeFile("VAL12.TXT", "N0 G77 X1\r\nN3 M30\r\n")});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const CassetteImage after = readImage("c.zmu");
    const auto zone = after.zone(4);
    EXPECT_EQ(zone[0], 0x0300);  // G77, chained to X1
    EXPECT_EQ(zone[1], 0x0077);
    EXPECT_EQ(zone[2], 0x8100);
    EXPECT_EQ(zone[3], 0x0001);
    EXPECT_EQ(zone[4], 0x8000);  // frame 2 empty
    EXPECT_EQ(zone[6], 0x8400);
    EXPECT_EQ(zone[7], 0x0030);
    EXPECT_EQ(zone[8], 0x8000);
    EXPECT_EQ(zone[2000], zoneChecksum(zone.first<2000>()));
    EXPECT_NE(zone[2000], 0x8000);
    EXPECT_EQ(zone[2001], 0x0000);
    for (int w = 2002; w < 2048; ++w) {
        const bool ones = w >= 2011 && w <= 2023;
        EXPECT_EQ(zone[static_cast<std::size_t>(w)],
                  ones ? 1 : before.zone(4)[static_cast<std::size_t>(w)])
            << "word " << w;
    }
    for (int other = 0; other < 80; ++other) {
        if (other != 4) {
            ASSERT_TRUE(std::equal(after.zone(other).begin(), after.zone(other).end(),
                                   before.zone(other).begin()))
                << "zone " << other;
        }
    }
}

// Without --name the catalog keeps what it had: the program in a named zone is replaced under its
// name (ВАЛ12 does not become "v112" after the file), an empty zone is named after the file.
TEST_F(PutCommand, WithoutANameANamedZoneKeepsItsOwnAndAnEmptyOneTakesTheFilesName) {
    writeImage("c.zmu", imageWithOwnWords());
    const std::string text = writeFile("VAL12.TXT", "X1\r\n");
    ASSERT_EQ(runTool({"put", path("c.zmu"), "105", text}).exitCode, 0);
    ASSERT_EQ(runTool({"put", path("c.zmu"), "106", text}).exitCode, 0);
    const ZoneNames names = readImage("c.zmu").names();
    EXPECT_EQ(names[4], "OLD NAME");
    EXPECT_EQ(names[5], "VAL12");
    EXPECT_EQ(names[0], "FIRST");
    EXPECT_EQ(names[79], "LAST");
    const std::string file = readFile("c.zmu");
    EXPECT_EQ(file.size(), 332090u + 5 + 8 + 5 + 4);
    EXPECT_NE(file.find("Zone -  5    Prog - OLD NAME\r\n", 330280), std::string::npos);
    EXPECT_NE(file.find("Zone -  6    Prog - VAL12\r\n", 330280), std::string::npos);
    // The zone written holds the file's program all the same.
    EXPECT_EQ(readImage("c.zmu").zone(4)[0], readImage("c.zmu").zone(5)[0]);
}

TEST_F(PutCommand, NameOptionIsStoredInWindows1251) {
    writeImage("c.zmu", imageWithOwnWords());
    const RunResult run =
        runTool({"put", path("c.zmu"), "180", writeFile("p.txt", "X1\r\n"), "--name", "Вал №2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readImage("c.zmu").names()[79], "\xC2\xE0\xEB \xB9\x32");
}

TEST_F(PutCommand, LongNameIsCutToThirtyBytesWithAWarning) {
    writeImage("c.zmu", imageWithOwnWords());
    const std::string longName = "Шпиндель вала редуктора, вариант 2";  // 34 letters
    const RunResult run =
        runTool({"put", path("c.zmu"), "101", writeFile("p.txt", "X1\r\n"), "--name=" + longName});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("'Шпиндель вала редуктора, вариа'"), std::string::npos) << run.err;
    const std::string stored = readImage("c.zmu").names()[0];
    EXPECT_EQ(stored.size(), 30u);
    EXPECT_EQ(stored, std::string("\xD8\xEF\xE8\xED\xE4\xE5\xEB\xFC \xE2\xE0\xEB\xE0 "
                                  "\xF0\xE5\xE4\xF3\xEA\xF2\xEE\xF0\xE0, \xE2\xE0\xF0\xE8\xE0"));
}

TEST_F(PutCommand, TextThatDoesNotParseLeavesTheImageUntouched) {
    writeImage("c.zmu", imageWithOwnWords());
    const std::string before = readFile("c.zmu");
    const std::string text = writeFile("bad.txt", "X2000.5 Z7\r\n");
    const RunResult run = runTool({"put", path("c.zmu"), "105", text});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "%???? X2000.5 Z7\n%SAVE is not possible!!!\n");
    EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    EXPECT_EQ(readFile("c.zmu"), before);
}

TEST_F(PutCommand, FrameNumberThatIsNotAnIntegerLeavesTheImageUntouched) {
    writeImage("c.zmu", imageWithOwnWords());
    const std::string before = readFile("c.zmu");
    const RunResult run =
        runTool({"put", path("c.zmu"), "105", writeFile("bad.txt", "N1A X1\r\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("'01A' is not a valid integer value"), std::string::npos) << run.err;
    EXPECT_EQ(readFile("c.zmu"), before);
}

TEST_F(PutCommand, ImageWithOtherDataAfterTheCatalogIsNotRewritten) {
    const std::string data = imageWithOwnWords().fileBytes().substr(0, 330280);
    writeFile("c.zmu", data + "not a listing: data that rewriting would lose");
    const std::string before = readFile("c.zmu");
    const RunResult run = runTool({"put", path("c.zmu"), "105", writeFile("p.txt", "X1\r\n")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(path("c.zmu")), std::string::npos) << run.err;
    EXPECT_EQ(readFile("c.zmu"), before);

    // Bare data with no listing at all is an image as a restore reads it; put adds the listing.
    writeFile("bare.zmu", data);
    EXPECT_EQ(runTool({"put", path("bare.zmu"), "105", path("p.txt")}).exitCode, 0);
    EXPECT_EQ(runTool({"put", path("bare.zmu"), "106", path("p.txt")}).exitCode, 0);
    // FIRST, OLD NAME (kept by zone 105), LAST, and zone 106's "p" from p.txt.
    EXPECT_EQ(readFile("bare.zmu").size(), 332090u + 5 + 8 + 4 + 1);
}

TEST_F(PutCommand, ImageReachedThroughALinkIsReplacedWhereItLies) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links: wine cannot make them, Windows only with a privilege";
#endif
    writeImage("c.zmu", imageWithOwnWords());
    std::filesystem::create_symlink(path("c.zmu"), path("link.zmu"));
    ASSERT_EQ(runTool({"put", path("link.zmu"), "106", writeFile("VAL12.TXT", "X1\r\n")}).exitCode,
              0);
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.zmu")));
    EXPECT_EQ(readImage("c.zmu").names()[5], "VAL12");
}

// A window that has the image open would write its own copy back over the zone on its next change.
TEST_F(PutCommand, LeavesAnImageThatAWindowHoldsOpenAsItIs) {
    writeImage("c.zmu", imageWithOwnWords());
    const std::string before = readFile("c.zmu");
    std::string whyNot;
    std::optional<ImageFileLock> window = ImageFileLock::take(path("c.zmu"), "zmu", whyNot);
    ASSERT_TRUE(window) << whyNot;

    const RunResult run = runTool({"put", path("c.zmu"), "105", writeFile("A.TXT", "N0 G77\r\n")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("c.zmu: is open in zmu (process "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("; left as it is"), std::string::npos) << run.err;
    EXPECT_TRUE(readFile("c.zmu") == before);

    window.reset();
    EXPECT_EQ(runTool({"put", path("c.zmu"), "105", path("A.TXT")}).exitCode, 0);
}

// Text that parses, but not as it reads, reaches the zone only with --force or -f; the warnings
// are told as 'check' tells them, and the image stays byte for byte as it was.
TEST_F(PutCommand, TextWithWarningsIsRefusedWithoutForce) {
    writeImage("c.zmu", imageWithOwnWords());
    const std::string before = readFile("c.zmu");
    const std::string text = writeFile("SLIP.TXT", "N0 T1 (ROUGH)\r\nN1 T1S800\r\n");
    const RunResult refused = runTool({"put", path("c.zmu"), "105", text});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              text +
                  ":1:6: warning: a space before \"(\" adds an empty frame 1; write \"T1(...\" "
                  "to keep the frame numbers\n" +
                  text +
                  ":2:1: warning: \"N1\" is a frame already written: this line's frames go to "
                  "frame 2 and on; N numbers frames, not lines, and never goes back\n" +
                  text +
                  ":2:4: warning: \"T1S800\" is one frame: put a space between words, \"T1 "
                  "S800\"\n" +
                  "zmutool: " + text +
                  ": has 3 warnings (space before a comment: 1, frame number already passed: 1, "
                  "words run together: 1); " +
                  "zone 105 left as it was (--force writes the zone all the same)\n");
    EXPECT_EQ(readFile("c.zmu"), before);

    for (const char* force : {"--force", "-f"}) {
        writeImage("c.zmu", imageWithOwnWords());
        const RunResult forced = runTool({"put", force, path("c.zmu"), "105", text});
        EXPECT_EQ(forced.exitCode, 0) << forced.err;
        const CassetteImage image = readImage("c.zmu");
        const auto zone = image.zone(4);  // a view into the image, which must outlive it
        EXPECT_EQ(zone[0], 0x0600);       // T1 chained to the empty frame the space made
        EXPECT_EQ(zone[2], 0x8000);
        EXPECT_EQ(zone[4], 0x8701);  // T1S800: one P frame
        EXPECT_EQ(zone[5], 0x0800);
    }
}

}  // namespace
}  // namespace zmu::tool::testing
