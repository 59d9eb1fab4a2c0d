// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

using CheckCommand = ToolTest;

TEST_F(CheckCommand, TextThatParsesPrintsNothingAndExitsZero) {
    for (const std::string& text :
         {sampleProgramText(), std::string("N0 T1\nN1 S500\n"), std::string("")}) {
        const RunResult run = runTool({"check", writeFile("p.txt", text)});
        EXPECT_EQ(run.exitCode, 0) << text << run.err;
        EXPECT_EQ(run.out, "") << text;
        EXPECT_EQ(run.err, "") << text;
    }
}

TEST_F(CheckCommand, TextThatDoesNotParsePrintsTheWindowsLinesInUtf8AndExitsOne) {
    const std::string file = writeFile(
        "bad.txt", "N0 T1\r\nx2000.5 z7\r\nN4 X5) Z6\r\nN9 M3(\xEF\xF0\xE8\xEC\xE5\xF0)\r\n");
    const RunResult run = runTool({"check", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "%???? X2000.5 Z7\n"
              "%???? N4 X5) Z6\n"
              "%¦L¦LT- =+T+¦¦+¦=L !!!\n");
    // The reasons go to standard error, and the failure is the last line there.
    EXPECT_EQ(run.err, file +
                           ":2:6: error: \".\" in a number: NC-31 numbers are whole units of the "
                           "machine's length unit, X20.00 is written X2000\n" +
                           file + ":3:6: error: \")\" is not allowed in a frame\n" +
                           "zmutool: " + file + ": the program text does not parse\n");
}

// Editors jump to FILE:LINE:COLUMN: lines and columns count from 1, columns in bytes of the line
// as the file holds it, leading blanks included.
TEST_F(CheckCommand, EachErrorAndWarningIsWrittenWithItsPositionOnStandardError) {
    const std::string file =
        writeFile("slips.txt",
                  "%1236\r\n"
                  "N0 X 2000\r\n"
                  "\tN2 \xD5\x31\x30\r"  // Cyrillic Х, after a tab that trimming drops
                  "N3 Z1\tZ2\n"          // a tab between words
                  "  N4 X100 (50% \xEF\xEE\xE4\xE0\xF7\xE8)\r\n"  // "%" in a comment
                  "N 10 X\x96\x35\r\n");  // N parted from its number; an en dash
    const RunResult run = runTool({"check", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "%???? N2 Х10\n%???? N3 Z1\tZ2\n%???? N 10 X–5\n"
              "%¦L¦LT- =+T+¦¦+¦=L !!!\n");
    EXPECT_EQ(run.err,
              file +
                  ":2:4: warning: \"X 2000\": the letter stands apart from its number, so it "
                  "gets 0 and the number is a frame of its own; write \"X2000\"\n" +
                  file + ":3:5: error: Cyrillic \"Х\" where Latin \"X\" is meant\n" + file +
                  ":4:6: error: a tab between words: only spaces part frames, and this one is "
                  "read as part of a frame\n" +
                  file +
                  ":5:14: warning: \"%\" in the line, a comment included, makes the whole "
                  "line skipped: its frames are lost\n" +
                  file +
                  ":6:1: warning: \"N 10\": N stands apart from its number, so the frame "
                  "number is lost; write \"N10\"\n" +
                  file + ":6:7: error: a dash \"–\" where the minus \"-\" is meant\n" +
                  "zmutool: " + file + ": the program text does not parse\n");
}

TEST_F(CheckCommand, WarningsAloneLeaveTheTextParsedAndExitZero) {
    const std::string file = writeFile("warn.txt", "N1 X100 (50% feed)\r\nN2 Z 7\r\n");
    const RunResult run = runTool({"check", file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, file +
                           ":1:12: warning: \"%\" in the line, a comment included, makes the "
                           "whole line skipped: its frames are lost\n" +
                           file +
                           ":2:4: warning: \"Z 7\": the letter stands apart from its number, so "
                           "it gets 0 and the number is a frame of its own; write \"Z7\"\n");
}

TEST_F(CheckCommand, Utf8FileIsToldAsSuch) {
    // A byte-order mark, a UTF-8 comment, and Cyrillic Х typed for X, all in UTF-8.
    const std::string file = writeFile(
        "utf8.txt", "\xEF\xBB\xBF%1\r\nN1 X1(\xD0\xA0\xD0\xB5\xD0\xB7)\r\nN2 \xD0\xA5\x35\r\n");
    const RunResult run = runTool({"check", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, file +
                           ":1:1: warning: a UTF-8 byte-order mark at the start of the text: "
                           "program text files are Windows-1251\n" +
                           file +
                           ":2:6: warning: a comment in UTF-8: it reads as other letters in "
                           "Windows-1251\n" +
                           file +
                           ":3:4: error: UTF-8 text (\"Х\" in UTF-8): program text files are "
                           "Windows-1251\n" +
                           "zmutool: " + file + ": the program text does not parse\n");
}

TEST_F(CheckCommand, CyrillicInARejectedLineIsPrintedAsUtf8) {
    // "ф" is rejected; the error line holds the upper-cased line, "Ф" being 0xD4 in Windows-1251.
    const RunResult run = runTool({"check", writeFile("bad.txt", "X1\xF4\r\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.starts_with("%???? X1Ф\n")) << run.out;
}

TEST_F(CheckCommand, FrameNumberThatIsNotAnIntegerIsAnErrorWithItsMessage) {
    const std::string file = writeFile("bad.txt", "X1)\r\nN1A X5\r\nZ1.5\r\n");
    const RunResult run = runTool({"check", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "%???? X1)\n");  // what was reported before the bad number
    // The check reads on past the bad number: Z1.5 on the next line is reported too.
    EXPECT_EQ(run.err, file + ":1:3: error: \")\" is not allowed in a frame\n" + file +
                           ":2:1: error: frame number \"N1A\" is not an integer\n" + file +
                           ":3:3: error: \".\" in a number: NC-31 numbers are whole units of "
                           "the machine's length unit, X20.00 is written X2000\n" +
                           "zmutool: " + file + ": '01A' is not a valid integer value\n");
}

}  // namespace
}  // namespace zmu::tool::testing
