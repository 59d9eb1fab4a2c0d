#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

using CheckCommand = ToolTest;

TEST_F(CheckCommand, TextThatParsesPrintsNothingAndExitsZero) {
    for (const std::string& text : {sampleProgramText(), std::string("N0 T1\nN1 S500\n"),
                                    std::string(""), std::string("x100 (50% feed)\r\n")}) {
        const RunResult run = runTool({"check", writeFile("p.txt", text)});
        EXPECT_EQ(run.exitCode, 0) << text << run.err;
        EXPECT_EQ(run.out, "") << text;
        EXPECT_EQ(run.err, "") << text;
    }
}

TEST_F(CheckCommand, TextThatDoesNotParsePrintsTheWindowsLinesInUtf8AndExitsOne) {
    const std::string file = writeFile(
        "bad.txt", "N0 T1\r\nx2000.5 z7\r\nN4 X5) Z6\r\nN9 M3 (\xEF\xF0\xE8\xEC\xE5\xF0)\r\n");
    const RunResult run = runTool({"check", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "%???? X2000.5 Z7\n"
              "%???? N4 X5) Z6\n"
              "%¦L¦LT- =+T+¦¦+¦=L !!!\n");
    EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
}

TEST_F(CheckCommand, CyrillicInARejectedLineIsPrintedAsUtf8) {
    // "ф" is rejected; the error line holds the upper-cased line, "Ф" being 0xD4 in Windows-1251.
    const RunResult run = runTool({"check", writeFile("bad.txt", "X1\xF4\r\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.starts_with("%???? X1Ф\n")) << run.out;
}

TEST_F(CheckCommand, FrameNumberThatIsNotAnIntegerIsAnErrorWithItsMessage) {
    const std::string file = writeFile("bad.txt", "X1)\r\nN1A X5\r\nZ7\r\n");
    const RunResult run = runTool({"check", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "%???? X1)\n");  // what was reported before the bad number
    EXPECT_EQ(run.err, "zmutool: " + file + ": '01A' is not a valid integer value\n");
}

}  // namespace
}  // namespace zmu::tool::testing
