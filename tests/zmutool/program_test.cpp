// SPDX-License-Identifier: GPL-3.0-or-later
// The built program, run as a shell runs it: exit statuses and bytes on standard output.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "program_fixture.h"

namespace {

#ifndef _WIN32
// A command line from its parts, appended one by one: GCC 12 at -O2 warns falsely about
// std::string's operator+ on a long literal (how long depends on the build folder's path).
std::string shellCommand(std::initializer_list<std::string_view> parts) {
    std::string command;
    for (const std::string_view part : parts) {
        command += part;
    }
    return command;
}
#endif

using zmu::tool::testing::Program;

TEST_F(Program, CommandsEndToEndWithTheirExitStatuses) {
    EXPECT_EQ(run("new " + file("c.zmu")), 0);
    EXPECT_EQ(read("stderr"), "");
    write("VAL12.TXT", "%0\n N0   G77 X3100 Z-11000 \n^\n");
    EXPECT_EQ(run("check " + file("VAL12.TXT")), 0);
    EXPECT_EQ(run("put " + file("c.zmu") + " 105 " + file("VAL12.TXT")), 0);
    EXPECT_EQ(run("list " + file("c.zmu")), 0);
    EXPECT_NE(read("stdout").find("105\tVAL12\tok\n"), std::string::npos) << read("stdout");
    EXPECT_EQ(run("extract " + file("c.zmu") + " 105"), 0);
    EXPECT_EQ(read("stdout"), "%0\r\n N0   G77 X3100 Z-11000 \r\n^\r\n");
    EXPECT_EQ(run("dump " + file("c.zmu") + " " + file("dump")), 0);
    EXPECT_EQ(read("dump/105_VAL12.txt"), "%0\r\n N0   G77 X3100 Z-11000 \r\n^\r\n");
}

TEST_F(Program, DataFaultsExitOneAndUsageOrFileErrorsExitTwo) {
    write("bad.txt", "X1.5\r\n");
    EXPECT_EQ(run("check " + file("bad.txt")), 1);
    write("badnumber.txt", "N1A X1\r\n");
    EXPECT_EQ(run("check " + file("badnumber.txt")), 1);
    EXPECT_NE(read("stderr").find("'01A' is not a valid integer value"), std::string::npos);

    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(run("list"), 2);
    EXPECT_EQ(run("list " + file("missing.zmu")), 2);
    EXPECT_EQ(read("stdout"), "");
    write("short.zmu", std::string(1000, '\0'));
    EXPECT_EQ(run("extract " + file("short.zmu") + " 101"), 2);
    EXPECT_EQ(run("new " + file("c.zmu")), 0);
    EXPECT_EQ(run("extract " + file("c.zmu") + " 181"), 2);
    EXPECT_EQ(run("put --help"), 0);
    EXPECT_NE(read("stdout").find("Usage: zmutool put"), std::string::npos);
}

// Names in any language arrive whole as arguments, and standard output carries the text's bytes
// as they are: CR LF stays CR LF.
TEST_F(Program, ACyrillicFileNameIsFoundAndStandardOutputKeepsEveryByte) {
    ASSERT_EQ(run("new " + file("c.zmu")), 0);
    write("ВАЛ.txt", "%0\r\n N0   G77 X3100 Z-11000 \r\n^\r\n");
    EXPECT_EQ(run("put " + file("c.zmu") + " 105 " + file("ВАЛ.txt")), 0) << read("stderr");
    EXPECT_EQ(run("list " + file("c.zmu")), 0);
    EXPECT_NE(read("stdout").find("105\tВАЛ\tok\n"), std::string::npos) << read("stdout");
    EXPECT_EQ(run("extract " + file("c.zmu") + " 105"), 0);
    EXPECT_EQ(read("stdout"), "%0\r\n N0   G77 X3100 Z-11000 \r\n^\r\n");
    EXPECT_EQ(run("extract " + file("c.zmu") + " 105 -o " + file("Деталь.txt")), 0);
    EXPECT_EQ(read("Деталь.txt"), "%0\r\n N0   G77 X3100 Z-11000 \r\n^\r\n");
}

TEST_F(Program, OutputThatCannotBeWrittenIsNotSuccess) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/full";
#else
    ASSERT_EQ(run("new " + file("c.zmu")), 0);
    const std::string command =
        shellCommand({ZMUTOOL_PROGRAM, " list ", file("c.zmu"), " >/dev/full 2>/dev/null"});
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
#endif
}

// /dev/stdout is a link to the descriptor of the standard output, here a pipe: the text goes down
// the pipe and the link stays (replacing it, as root, would break it for every program).
TEST_F(Program, OutputToDevStdoutGoesDownThePipe) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/stdout";
#else
    ASSERT_EQ(run("new " + file("c.zmu")), 0);
    const std::string command = shellCommand({ZMUTOOL_PROGRAM, " extract ", file("c.zmu"),
                                              " 101 -o /dev/stdout | cat >", file("piped")});
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read("piped"), "%0\r\n^\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout"));
#endif
}

// Every input is read only as far as it can matter: a 3 GB file holding an image and then nothing
// of use is refused, as the window refuses it, within a memory limit far below its size.
TEST_F(Program, HugeFilesAreNotReadWhole) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
#ifdef _WIN32
    GTEST_SKIP() << "Windows's command shell has no memory limit for a program (ulimit -v)";
#endif
    const auto runLimited = [this](const std::string& arguments) {
        return run(arguments, "ulimit -v 400000; ");
    };
    ASSERT_EQ(run("new " + file("c.zmu")), 0);
    write("huge.zmu", read("c.zmu"));
    std::filesystem::resize_file(file("huge.zmu"), std::uintmax_t{3} << 30);  // sparse
    write("p.txt", "X1\r\n");
    const std::string tooLarge = file("huge.zmu") +
                                 ": is not a cassette image: it holds 3221225472 bytes, far more "
                                 "than a cassette image with its listing";
    for (const std::string command : {"list ", "put "}) {
        const std::string arguments = command == "put " ? " 105 " + file("p.txt") : "";
        EXPECT_EQ(runLimited(command + file("huge.zmu") + arguments), 2) << command;
        EXPECT_NE(read("stderr").find(tooLarge), std::string::npos) << read("stderr");
    }
    std::filesystem::resize_file(file("p.txt"), std::uintmax_t{3} << 30);
    EXPECT_EQ(runLimited("check " + file("p.txt")), 2);
    EXPECT_NE(read("stderr").find("is larger than 1048576 bytes"), std::string::npos)
        << read("stderr");
}

}  // namespace
