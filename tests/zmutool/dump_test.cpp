// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <set>

#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

using DumpCommand = ToolTest;

// Builds a one-frame program, G77, in a formatted zone. A frame takes two words, so frame 0 is
// words 0 and 1, and the checksum sits after the 1000 frames in word 2000. 0xB286 matches exactly
// this content, so changing either frame word needs a new constant. With false, 0x8000 is stored
// instead and dump reports a mismatch.
void putG77(CassetteImage& image, int zone, bool trueChecksum) {
    auto words = image.zone(zone);
    words[0] = 0x8300;
    words[1] = 0x0077;
    words[2000] = trueChecksum ? 0xB286 : 0x8000;
}

TEST_F(DumpCommand, WritesEveryZoneThatIsNotEmptyNamedByLabelAndSafeName) {
    CassetteImage image = CassetteImage::formatted();
    putG77(image, 4, true);
    putG77(image, 10, true);
    putG77(image, 79, true);
    ZoneNames names;
    names[3] = "EMPTY ZONE";  // named but empty: not dumped
    names[4] = "VAL12";
    // Windows-1251 bytes for "ВАЛ/2". Index 10 is label 111, and the slash cannot stand in a file
    // name, so the file becomes 111_ВАЛ_2.txt.
    names[10] = "\xC2\xC0\xCB/2";
    image.setNames(names);
    writeImage("c.zmu", image);

    // Nothing here creates out/programs, so dump has to make both folder levels itself.
    const RunResult run = runTool({"dump", path("c.zmu"), path("out/programs")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A directory is iterated in no fixed order; the set makes the comparison independent of it.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(path("out/programs"))) {
        files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"105_VAL12.txt", "111_ВАЛ_2.txt", "180.txt"}));
    EXPECT_EQ(readFile("out/programs/105_VAL12.txt"), "%0\r\n N0   G77 \r\n^\r\n");
    EXPECT_EQ(readFile("out/programs/105_VAL12.txt"),
              runTool({"extract", path("c.zmu"), "105"}).out);
    EXPECT_NE(run.out.find("105_VAL12.txt\n"), std::string::npos) << run.out;
}

TEST_F(DumpCommand, DamagedZoneIsWrittenWithAWarningAndExitOne) {
    CassetteImage image = CassetteImage::formatted();
    putG77(image, 2, false);
    writeImage("c.zmu", image);
    const RunResult run = runTool({"dump", path("c.zmu"), path("out")});
    // Exit 1 means the work was done but data is at fault; 2 is for a run that could not do its
    // work.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("zone 103: checksum mismatch"), std::string::npos) << run.err;
    EXPECT_EQ(readFile("out/103.txt"), "%0\r\n N0   G77 \r\n^\r\n");
}

TEST_F(DumpCommand, FolderThatIsAFileIsAnError) {
    writeImage("c.zmu", CassetteImage::formatted());
    writeFile("taken", "a file");
    const RunResult run = runTool({"dump", path("c.zmu"), path("taken")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(path("taken")), std::string::npos) << run.err;
    // The refusal must come before anything is written at that path, so the file keeps its
    // content.
    EXPECT_EQ(readFile("taken"), "a file");
}

// The folder as typed may mix separators ("папка/выгрузка" on Windows); each path printed joins the
// folder and the file with the system's own.
TEST_F(DumpCommand, PrintedPathsUseOnlyTheSystemsSeparator) {
    CassetteImage image = CassetteImage::formatted();
    putG77(image, 2, true);
    ZoneNames names;
    names[2] = "\xC5\xCB\xDC";
    image.setNames(names);
    writeImage("c.zmu", image);
#ifdef _WIN32
    const char foreign = '/';
#else
    const char foreign = '\\';
#endif
    // The slash is appended by hand so that it reaches the tool as typed; on Windows dump must
    // turn it into a backslash before printing.
    const RunResult run = runTool({"dump", path("c.zmu"), path("папка") + "/выгрузка"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("выгрузка"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("103_ЕЛЬ.txt\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(foreign), std::string::npos) << run.out;
}

}  // namespace
}  // namespace zmu::tool::testing
