// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

// Every command that reads an image, with the words that follow IMAGE.
const std::vector<std::vector<std::string>> kImageCommands = {
    {"list"}, {"extract", "105"}, {"put", "105", "PROGRAM"}, {"dump", "DIR"}};

// Each test runs commands on a bad image, label or program file and expects status 2, one error
// line naming the culprit, and, where a file could have been changed, the same bytes as before.
class BadInput : public ToolTest {
  protected:
    void SetUp() override {
        writeFile("p.txt", "X1\r\n");
        writeImage("good.zmu", CassetteImage::formatted());
    }
    // Runs the command with IMAGE, PROGRAM and DIR replaced by paths of this test.
    RunResult runWith(const std::vector<std::string>& command, const std::string& image) {
        // The image goes in right after the command word, which is why the lists above leave it
        // out: {"put", "105", "PROGRAM"} becomes put, image, 105, path of p.txt.
        std::vector<std::string> args{command[0], image};
        for (std::size_t i = 1; i < command.size(); ++i) {
            args.push_back(command[i] == "PROGRAM" ? path("p.txt")
                           : command[i] == "DIR"   ? path("dump")
                                                   : command[i]);
        }
        return runTool(args);
    }
    // Counting newlines proves that there is a single line, and the search then proves that this
    // line names the subject.
    static void expectOneErrorLineNaming(const RunResult& run, const std::string& subject) {
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(subject), std::string::npos) << run.err;
    }
};

TEST_F(BadInput, ImageOneByteTooShortIsRefusedAndLeftAsItIs) {
    // The good image is 330280 bytes long, so keeping 330279 drops just the last one.
    const std::string shortImage = readFile("good.zmu").substr(0, 330279);
    writeFile("short.zmu", shortImage);
    for (const auto& command : kImageCommands) {
        const RunResult run = runWith(command, path("short.zmu"));
        EXPECT_EQ(run.exitCode, 2) << command[0];
        expectOneErrorLineNaming(run, path("short.zmu"));
        // The message must tell the size found, not only that the size is wrong.
        EXPECT_NE(run.err.find("330279"), std::string::npos) << run.err;
        // Compared after each command, since put would otherwise be free to rewrite or pad the
        // file.
        EXPECT_EQ(readFile("short.zmu"), shortImage) << command[0];
    }
}

TEST_F(BadInput, FileThatIsNotAnImageIsRefused) {
    for (const auto& command : kImageCommands) {
        const RunResult run = runWith(command, path("p.txt"));
        EXPECT_EQ(run.exitCode, 2) << command[0];
        expectOneErrorLineNaming(run, path("p.txt"));
        EXPECT_NE(run.err.find("not a cassette image"), std::string::npos) << run.err;
        EXPECT_EQ(readFile("p.txt"), "X1\r\n");
    }
}

TEST_F(BadInput, ImageThatDoesNotExistOrIsAFolder) {
    for (const auto& command : kImageCommands) {
        // The empty name yields the test's own folder, which exists but cannot be read as an
        // image.
        for (const std::string& image : {path("missing.zmu"), path("")}) {
            const RunResult run = runWith(command, image);
            EXPECT_EQ(run.exitCode, 2) << command[0] << " " << image;
            expectOneErrorLineNaming(run, image);
        }
    }
}

TEST_F(BadInput, ZoneLabelOutOfRangeIsAUsageError) {
    const std::string before = readFile("good.zmu");
    // Valid labels run from 101 to 180, so 100 and 181 lie just outside. "1" shows that a plain
    // zone number is not taken for a label, and "105x" that a valid number with trailing text is
    // not cut down to 105.
    for (const std::string label : {"100", "181", "1", "abc", "105x"}) {
        for (const auto& command :
             {std::vector<std::string>{"extract", path("good.zmu"), label},
              std::vector<std::string>{"put", path("good.zmu"), label, path("p.txt")}}) {
            const RunResult run = runTool(command);
            EXPECT_EQ(run.exitCode, 2) << command[0] << " " << label;
            // The quotes are part of the search, so that "1" cannot match a digit elsewhere in the
            // message.
            expectOneErrorLineNaming(run, "'" + label + "'");
        }
    }
    // One comparison after the loop is enough: a change made by any of the put runs would still
    // show here.
    EXPECT_EQ(readFile("good.zmu"), before);
}

TEST_F(BadInput, ProgramFileThatDoesNotExist) {
    const std::string before = readFile("good.zmu");
    for (const auto& args :
         {std::vector<std::string>{"check", path("nope.txt")},
          std::vector<std::string>{"put", path("good.zmu"), "105", path("nope.txt")}}) {
        const RunResult run = runTool(args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        expectOneErrorLineNaming(run, path("nope.txt"));
    }
    EXPECT_EQ(readFile("good.zmu"), before);
}

// A command line that is wrong in itself, with the status and a part of the message it must give.
struct UsageCase {
    std::vector<std::string> args;
    int exitCode;
    const char* errPart;
};

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ExitStatusAndOneLineOnStandardError) {
    const RunResult run = runTool(GetParam().args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(GetParam().errPart), std::string::npos) << run.err;
    // Complaints belong on standard error alone; standard output stays empty.
    EXPECT_EQ(run.out, "");
}

// Names such as "a" and "p" are not created by the test: the expected messages are about the words
// of the command line, not about files.
INSTANTIATE_TEST_SUITE_P(
    Cases, Usage,
    ::testing::Values(UsageCase{{}, 2, "no command"},
                      UsageCase{{"format"}, 2, "unknown command 'format'"},
                      UsageCase{{"list"}, 2, "missing arguments; usage: zmutool list IMAGE"},
                      UsageCase{{"list", "a", "b"}, 2, "too many arguments"},
                      UsageCase{{"extract", "a.zmu"}, 2, "missing arguments"},
                      UsageCase{{"put", "a", "105", "p", "--nmae", "X"}, 2, "'--nmae'"},
                      UsageCase{{"put", "a", "105", "p", "--name"}, 2, "needs a value"},
                      UsageCase{{"new", "a", "--force=1"}, 2, "unknown option"},
                      UsageCase{{"dump", "a"}, 2, "missing arguments"}));

// The parameter is the command's name, which must also appear in its usage line.
class Help : public ::testing::TestWithParam<const char*> {};

TEST_P(Help, EveryCommandHasItsUsage) {
    const RunResult run = runTool({GetParam(), "--help"});
    EXPECT_EQ(run.exitCode, 0);
    // The usage has to open the output, so nothing may be printed before it.
    EXPECT_TRUE(run.out.starts_with(std::string("Usage: zmutool ") + GetParam())) << run.out;
    EXPECT_EQ(run.err, "");
    // Help wins over missing or wrong arguments.
    EXPECT_EQ(runTool({GetParam(), "x", "-h", "y", "z", "w"}).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, Help,
                         ::testing::Values("list", "extract", "check", "put", "new", "dump"));

TEST(ProgramHelp, NamesEveryCommand) {
    const RunResult run = runTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* command : {"list", "extract", "check", "put", "new", "dump"}) {
        // The line break, two spaces and trailing space make this match a row of the command list,
        // not a mention of the word in running text.
        EXPECT_NE(run.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    }
}

}  // namespace
}  // namespace zmu::tool::testing
