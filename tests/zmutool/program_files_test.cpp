// SPDX-License-Identifier: GPL-3.0-or-later
// Program text files that put and check refuse: not text, or too large to be a program. Either
// way one error line names the file and the image is left as it was.
#include <filesystem>

#include "storage/text_file.h"
#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

struct NotAProgramCase {
    const char* label;
    std::string bytes;
    const char* message;
};

void PrintTo(const NotAProgramCase& c, std::ostream* os) {
    *os << c.label;
}

class NotAProgram : public ToolTest, public ::testing::WithParamInterface<NotAProgramCase> {
  protected:
    void SetUp() override { writeImage("c.zmu", CassetteImage::formatted()); }
};

TEST_P(NotAProgram, IsRefusedByCheckAndPutAndChangesNothing) {
    const std::string program = writeFile("some.zmu", GetParam().bytes);
    const std::string image = readFile("c.zmu");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", program},
          std::vector<std::string>{"put", path("c.zmu"), "105", program}}) {
        const RunResult run = runTool(args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_EQ(run.err, "zmutool: " + program + ": " + GetParam().message + "\n") << args[0];
        EXPECT_EQ(run.out, "") << args[0];
        EXPECT_EQ(readFile("c.zmu"), image) << args[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotAProgram,
    ::testing::Values(
        // An image given as the program: its first word is 0x8000, stored low byte first.
        NotAProgramCase{"Image", CassetteImage::formatted().fileBytes(),
                        "holds a zero byte at offset 0: not a program text file"},
        NotAProgramCase{"ZeroByteAfterText", std::string("X1\r\nZ2\0", 7),
                        "holds a zero byte at offset 6: not a program text file"},
        NotAProgramCase{"TerminalEscape", "X1\x1B[31m\r\n",
                        "holds the control byte 0x1B at offset 2: not a program text file"},
        NotAProgramCase{"LargerThanAnyProgram", std::string(kMaxProgramTextBytes + 1, 'X'),
                        "is larger than 1048576 bytes, the most a program text file may hold"}),
    [](const ::testing::TestParamInfo<NotAProgramCase>& caseInfo) {
        return std::string(caseInfo.param.label);
    });

// An endless input is read only up to the limit, or not at all: the command ends, with a message.
TEST_F(ToolTest, EndlessInputsAreReadOnlyAsFarAsTheyCanMatter) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/zero";
#else
    const RunResult check = runTool({"check", "/dev/zero"});
    EXPECT_EQ(check.exitCode, 2);
    EXPECT_NE(check.err.find("/dev/zero: is larger than"), std::string::npos) << check.err;
    // An image is a plain file, as the window takes it; a device is not read.
    const RunResult list = runTool({"list", "/dev/zero"});
    EXPECT_EQ(list.exitCode, 2);
    EXPECT_EQ(list.err, "zmutool: /dev/zero: is not a plain file\n");
    EXPECT_EQ(list.out, "");
#endif
}

TEST_F(ToolTest, PutRefusesAnImageThatIsNotARegularFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/zero or /dev/null";
#else
    const std::string program = writeFile("p.txt", "X1\r\n");
    for (const char* image : {"/dev/zero", "/dev/null"}) {
        const RunResult run = runTool({"put", image, "105", program});
        EXPECT_EQ(run.exitCode, 2) << image;
        EXPECT_EQ(run.err, std::string("zmutool: ") + image +
                               ": is not a regular file; put rewrites an image file in place\n");
    }
#endif
}

}  // namespace
}  // namespace zmu::tool::testing
