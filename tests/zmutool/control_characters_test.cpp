// SPDX-License-Identifier: GPL-3.0-or-later
// Names with control characters: refused where put takes a name, escaped where zmutool prints one.
#include <algorithm>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

class ControlCharacters : public ToolTest {
  protected:
    void SetUp() override {
        writeImage("c.zmu", CassetteImage::formatted());
        program_ = writeFile("p.txt", "X1\r\n");
    }
    std::string program_;
};

TEST_F(ControlCharacters, InANameGivenToPutAreRefused) {
    const std::string image = readFile("c.zmu");
    struct Case {
        std::string name;
        const char* shown;
    };
    for (const Case& c : {Case{"VAL\r\nZone - 81", "\\x0D\\x0A"}, Case{"A\tB", "\\x09"},
                          Case{"\x1B[2J", "\\x1B"}, Case{"X\x7F", "\\x7F"}}) {
        const RunResult run = runTool({"put", path("c.zmu"), "105", program_, "--name", c.name});
        EXPECT_EQ(run.exitCode, 2) << c.shown;
        EXPECT_EQ(run.err, std::string("zmutool: the name given with --name holds control "
                                       "characters (") +
                               c.shown + "); a zone name is one line of printable characters\n");
        EXPECT_EQ(readFile("c.zmu"), image);
    }
}

TEST_F(ControlCharacters, InTheFileNameThatWouldNameTheZoneAreRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses control characters in file names";
#endif
    const std::string image = readFile("c.zmu");
    const std::string program = writeFile("VAL\n12.TXT", "X1\r\n");
    const RunResult run = runTool({"put", path("c.zmu"), "105", program});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("holds control characters (\\x0A)"), std::string::npos) << run.err;
    EXPECT_EQ(readFile("c.zmu"), image);
    // --name gives the zone a name of its own.
    EXPECT_EQ(runTool({"put", path("c.zmu"), "105", program, "--name", "VAL12"}).exitCode, 0);
    EXPECT_EQ(readImage("c.zmu").names()[4], "VAL12");
}

// The window refuses the same names: the catalog would hold 0x1A where the operator typed a letter.
TEST_F(ControlCharacters, CharactersWindows1251LacksInANameAreRefused) {
    const std::string image = readFile("c.zmu");
    struct Case {
        std::vector<std::string> nameArguments;  // after the image, zone and program
        std::string program;                     // "" for the fixture's p.txt
        const char* what;
        const char* lacking;
    };
    const std::string fromFile = writeFile("Вал ✓ 中.TXT", "X1\r\n");
    for (const Case& c : {Case{{"--name", "Вал ✓"}, "", "the name given with --name", "✓"},
                          Case{{"--name=✓✓ 中 €"}, "", "the name given with --name", "✓ 中"},
                          Case{{}, fromFile, "the name taken from '", "✓ 中"}}) {
        std::vector<std::string> arguments{"put", path("c.zmu"), "105",
                                           c.program.empty() ? program_ : c.program};
        arguments.insert(arguments.end(), c.nameArguments.begin(), c.nameArguments.end());
        const RunResult run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 2) << c.lacking;
        EXPECT_EQ(run.err.rfind(std::string("zmutool: ") + c.what, 0), 0u) << run.err;
        EXPECT_NE(run.err.find(std::string(" holds characters that Windows-1251 lacks (") +
                               c.lacking + "); the cassette cannot store them\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(readFile("c.zmu"), image);
    }
}

// A cassette's catalog may hold any byte: list keeps one line per zone, and put's listing keeps one
// row per zone.
TEST_F(ControlCharacters, FromTheImageAreShownEscaped) {
    CassetteImage image = CassetteImage::formatted();
    ZoneNames names;
    names[2] = "A\r\nZone - 81";
    names[3] = "TAB\tNL\n";
    image.setNames(names);
    writeImage("c.zmu", image);

    const RunResult list = runTool({"list", path("c.zmu")});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 80);
    EXPECT_NE(list.out.find("\n103\tA\\x0D\\x0AZone - 81\tempty\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\n104\tTAB\\x09NL\\x0A\tempty\n"), std::string::npos) << list.out;

    ASSERT_EQ(runTool({"put", path("c.zmu"), "105", program_}).exitCode, 0);
    const std::string file = readFile("c.zmu");
    const std::string listing = file.substr(330280);
    // Two in the heading, one a row.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 82);
    EXPECT_NE(listing.find("Zone -  3    Prog - A\\x0D\\x0AZone - 81\r\n"), std::string::npos);
    // The catalog itself keeps the bytes it had.
    EXPECT_EQ(readImage("c.zmu").names()[2], names[2]);
}

}  // namespace
}  // namespace zmu::tool::testing
