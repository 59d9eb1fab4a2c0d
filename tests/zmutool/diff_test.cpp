// SPDX-License-Identifier: GPL-3.0-or-later
// zmutool diff: what differs between two images, and diff's exit statuses.
#include <algorithm>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

// Runs zmutool's diff on pairs of cassette images in the test's folder and checks its output and
// its exit status: 0 for equal images, 1 for a difference, 2 for trouble. writeTwoVersions
// prepares a pair that differs in one program, and linesOf cuts the output into lines for the
// checks that go line by line.
class DiffCommand : public ToolTest {
  protected:
    // "before.zmu" with the sample program in zone 105, and "after.zmu", a copy whose zone 105
    // holds changedText.
    void writeTwoVersions(const std::string& changedText);
};

// Each line end closes a line and is dropped. After the loop start is one past the last line end:
// "a\nb\n" gives two lines and start 4, the text's size. An unfinished last line is left out of
// the result and fails the check.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "output must end with a line end";
    return lines;
}

void DiffCommand::writeTwoVersions(const std::string& changedText) {
    writeImage("before.zmu", CassetteImage::formatted());
    writeFile("prog.txt", sampleProgramText());
    ASSERT_EQ(
        runTool({"put", path("before.zmu"), "105", path("prog.txt"), "--name", "SHAFT"}).exitCode,
        0);
    // A copy of the finished image, so the second put, into the same zone under the same name,
    // leaves the program as the only difference.
    writeFile("after.zmu", readFile("before.zmu"));
    writeFile("changed.txt", changedText);
    ASSERT_EQ(
        runTool({"put", path("after.zmu"), "105", path("changed.txt"), "--name", "SHAFT"}).exitCode,
        0);
}

TEST_F(DiffCommand, TheSameImageTwiceIsNoDifference) {
    writeImage("a.zmu", CassetteImage::formatted());
    writeImage("b.zmu", CassetteImage::formatted());
    const RunResult run = runTool({"diff", path("a.zmu"), path("b.zmu")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(DiffCommand, AChangedProgramGivesItsZoneFirstFrameAndAUnifiedDiff) {
    std::string changed = sampleProgramText();
    changed.replace(changed.find("F35"), 3, "F40");
    writeTwoVersions(changed);

    const RunResult run = runTool({"diff", path("before.zmu"), path("after.zmu")});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 5u);
    // F35 is N18, the fourth frame of the sentence N15.
    EXPECT_EQ(lines[0], "105: program changed from frame 18");
    EXPECT_EQ(lines[1], "--- " + path("before.zmu") + ":105");
    EXPECT_EQ(lines[2], "+++ " + path("after.zmu") + ":105");
    // The space at the end belongs to the program line as it is printed; without it nothing would
    // match.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "- N15   G77 X3100 Z-11000 F35 P100 "), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "+ N15   G77 X3100 Z-11000 F40 P100 "), 1);
    // Only the one line changed.
    const auto changes = std::count_if(lines.begin() + 3, lines.end(), [](const std::string& l) {
        // The count starts after the zone's line and the two file headers, which begin with - and
        // + themselves and would make it 4 instead of 2.
        return !l.empty() && (l[0] == '-' || l[0] == '+');
    });
    EXPECT_EQ(changes, 2);
}

TEST_F(DiffCommand, ANameAndAFilledZoneAreNamed) {
    writeImage("a.zmu", CassetteImage::formatted());
    writeFile("b.zmu", readFile("a.zmu"));
    writeFile("prog.txt", sampleProgramText());
    ASSERT_EQ(runTool({"put", path("b.zmu"), "180", path("prog.txt"), "--name", "ВАЛ"}).exitCode,
              0);

    const RunResult run = runTool({"diff", path("a.zmu"), path("b.zmu")});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "180: name '' -> 'ВАЛ'; zone filled");
    // The empty zone still prints two lines, the filled one twelve.
    EXPECT_EQ(lines[3], "@@ -1,2 +1,12 @@");
}

TEST_F(DiffCommand, TroubleExitsTwo) {
    writeImage("a.zmu", CassetteImage::formatted());
    writeFile("text.zmu", "not an image\r\n");
    const std::vector<std::vector<std::string>> cases = {
        {"diff", path("a.zmu")},
        {"diff", path("a.zmu"), path("a.zmu"), path("a.zmu")},
        {"diff", path("a.zmu"), path("missing.zmu")},
        {"diff", path("missing.zmu"), path("a.zmu")},
        {"diff", path("a.zmu"), path("text.zmu")},
        {"diff", "--bogus", path("a.zmu"), path("a.zmu")},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const RunResult run = runTool(args);
        EXPECT_EQ(run.exitCode, 2);
        // Trouble is told on standard error alone, so empty output never has to be taken for equal
        // images without the exit status.
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
    }
}

}  // namespace
}  // namespace zmu::tool::testing
