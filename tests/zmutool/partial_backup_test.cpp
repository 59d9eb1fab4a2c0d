// SPDX-License-Identifier: GPL-3.0-or-later
// A partial backup, what a save that stopped keeps as NAME.zmu.partial: list, extract and dump read
// the whole zones it holds and warn of the rest; a whole-cassette command still refuses it.
#include <filesystem>

#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

using PartialBackup = ToolTest;

constexpr std::size_t kZoneBytes = 4096;
const std::string kMissing =
    "a partial backup, kept by a save that stopped: it holds zones 101 to 103; zones 104 to 180 "
    "and the catalog (the names) are missing";

// A cassette with a program in zone 102, named, and its first three zones as a stopped save keeps
// them.
class PartialBackupTest : public ToolTest {
  protected:
    void SetUp() override {
        CassetteImage image = CassetteImage::formatted();
        auto program = image.zone(1);
        program[0] = 0x8300;
        program[1] = 0x0077;
        program[2000] = 0xB286;
        ZoneNames names;
        names[1] = "VAL12";
        image.setNames(names);
        writeImage("whole.zmu", image);
        writeFile("b.zmu.partial", readFile("whole.zmu").substr(0, 3 * kZoneBytes));
    }
};

TEST_F(PartialBackupTest, ListShowsTheZonesItHoldsAndWarnsOfTheRest) {
    const RunResult run = runTool({"list", path("b.zmu.partial")});
    EXPECT_EQ(run.exitCode, 1);  // as for other data at fault
    EXPECT_EQ(run.out, "101\t\tempty\n102\t\tok\n103\t\tempty\n");
    EXPECT_EQ(run.err, "zmutool: warning: " + path("b.zmu.partial") + ": " + kMissing + "\n");
}

TEST_F(PartialBackupTest, ExtractReadsAZoneItHoldsAndRefusesOneItLacks) {
    const RunResult whole = runTool({"extract", path("whole.zmu"), "102"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const RunResult held = runTool({"extract", path("b.zmu.partial"), "102"});
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_EQ(held.out, whole.out);
    EXPECT_NE(held.err.find(kMissing), std::string::npos) << held.err;

    const RunResult lacking = runTool({"extract", path("b.zmu.partial"), "150"});
    EXPECT_EQ(lacking.exitCode, 2);
    EXPECT_EQ(lacking.out, "");
    EXPECT_NE(lacking.err.find("zone 150 is missing from the partial backup"), std::string::npos)
        << lacking.err;
}

TEST_F(PartialBackupTest, DumpWritesTheZonesItHoldsWithoutNames) {
    const RunResult run = runTool({"dump", path("b.zmu.partial"), path("out")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(kMissing), std::string::npos) << run.err;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(path("out"))) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"102.txt"});
    EXPECT_EQ(readFile("out/102.txt"), runTool({"extract", path("whole.zmu"), "102"}).out);
}

// A partial backup stands for no cassette: put, which rewrites a whole image, refuses it.
TEST_F(PartialBackupTest, PutRefusesItAndSaysWhatItIs) {
    const std::string before = readFile("b.zmu.partial");
    const RunResult run =
        runTool({"put", path("b.zmu.partial"), "104", writeFile("p.txt", "X1\r\n")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("is a partial backup, kept by a save that stopped: it holds zones 101 "
                           "to 103 of the 80 and no catalog, not a whole cassette"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile("b.zmu.partial"), before);
}

}  // namespace
}  // namespace zmu::tool::testing
