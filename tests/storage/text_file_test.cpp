// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "temp_dir.h"

namespace zmu {
namespace {

using Lines = std::vector<std::string>;

// One text and the lines expected from it. The label becomes part of the test's name, so it must
// be unique and hold only letters, digits or underscores, as GoogleTest demands.
struct SplitCase {
    const char* label;
    std::string bytes;
    Lines lines;
};

class SplitTextLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextLines, GivesTheLinesTheTextAreaShows) {
    EXPECT_EQ(splitTextLines(GetParam().bytes), GetParam().lines);
}

// CR LF is one line end, but LF CR is two, so "a\n\rb" has an empty line in the middle. An end
// after the last line opens no further line: "\r\n" is one empty line, and an empty text has none.
// Texts with a zero byte are given with their length, because a std::string made from a bare
// literal stops at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextLines,
    ::testing::Values(
        SplitCase{"CrLf", "%0\r\nN0 T1\r\n^\r\n", {"%0", "N0 T1", "^"}},
        SplitCase{"Lf", "%0\nN0 T1\n^\n", {"%0", "N0 T1", "^"}},
        SplitCase{"Cr", "%0\rN0 T1\r^\r", {"%0", "N0 T1", "^"}},
        SplitCase{"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        SplitCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        SplitCase{"BlankLinesKept", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
        SplitCase{"NoFinalEnd", "X1\r\nZ2", {"X1", "Z2"}},
        SplitCase{"ZeroByteEndsText", std::string("X1\r\nZ2\0F3\r\n", 11), {"X1", "Z2"}},
        SplitCase{"ZeroByteAtStart", std::string("\0X1", 3), {}}, SplitCase{"Empty", "", {}},
        SplitCase{"OnlyLineEnd", "\r\n", {""}},
        SplitCase{"HighBytesKept", "N0 T1(\xCF\xEE\xE7)\r\n", {"N0 T1(\xCF\xEE\xE7)"}}),
    [](const ::testing::TestParamInfo<SplitCase>& caseInfo) {
        return std::string(caseInfo.param.label);
    });

// Only this direction gives back what went in. Text that is split and then joined gets uniform
// ends: "a\nb" would come back as "a\r\nb\r\n".
TEST(JoinTextLines, EveryLineEndsWithCrLfAndSplittingGivesTheLinesBack) {
    const Lines lines{"%0", "", "N15 G77 X3100", "^"};
    const std::string text = joinTextLines(lines);
    EXPECT_EQ(text, "%0\r\n\r\nN15 G77 X3100\r\n^\r\n");
    EXPECT_EQ(splitTextLines(text), lines);
    // No lines give no bytes, which keeps an empty program apart from one with a single blank
    // line, "\r\n".
    EXPECT_EQ(joinTextLines({}), "");
}

}  // namespace
}  // namespace zmu

namespace zmu {
namespace {

struct NonTextCase {
    const char* label;
    std::string bytes;
    std::optional<std::size_t> offset;  // of the first byte refused, nullopt for text
};

class FindNonTextByte : public ::testing::TestWithParam<NonTextCase> {};

TEST_P(FindNonTextByte, FindsTheFirstByteThatProgramTextNeverHolds) {
    const std::optional<NonTextByte> found = findNonTextByte(GetParam().bytes);
    // Asserted, so that inside the branch below the case's own offset is known to hold a value.
    ASSERT_EQ(found.has_value(), GetParam().offset.has_value());
    if (found) {
        EXPECT_EQ(found->offset, *GetParam().offset);
        // The expected byte is looked up in the input. Plain char may be signed, hence the cast to
        // unsigned.
        EXPECT_EQ(found->byte, static_cast<unsigned char>(GetParam().bytes[*GetParam().offset]));
    }
}

// Tab, line ends, vertical tab, form feed, 0x1A and bytes from 0x80 up pass in these cases; zero,
// bell, backspace, escape and 0x7F are refused. In Utf16 the bytes are FF FE 25 00 31 00: the
// first two pass as high bytes, so the zero at offset 3 is the first one refused. Its literal is
// in two pieces because "\01" would be read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindNonTextByte,
    ::testing::Values(NonTextCase{"Program", "%1\r\n N0\tT1(\xD0\xE5\xE7\xE5\xF6)\r\n^\r\n",
                                  std::nullopt},
                      NonTextCase{"WhitespaceControls", "X1\v\fZ2\r\n", std::nullopt},
                      NonTextCase{"SubstituteFromTheWindow", "(\x1A)\r\n\x1A", std::nullopt},
                      NonTextCase{"EveryHighByte", std::string("\x80\x98\xA0\xFF"), std::nullopt},
                      NonTextCase{"Empty", "", std::nullopt},
                      NonTextCase{"ZeroByte", std::string("X1\r\n\0Z2", 7), 4},
                      NonTextCase{"Escape", "X1\x1B[0m", 2}, NonTextCase{"Delete", "X1\x7F", 2},
                      NonTextCase{"Bell", "\x07", 0},
                      NonTextCase{"BackspaceAfterText", "N0 T1\b", 5},
                      NonTextCase{"Utf16",
                                  std::string("\xFF\xFE%\0"
                                              "1\0",
                                              6),
                                  3}),
    [](const ::testing::TestParamInfo<NonTextCase>& caseInfo) {
        return std::string(caseInfo.param.label);
    });

// GoogleTest makes a new fixture object for each test, so each gets an empty folder that is
// removed when the test ends.
class ReadProgramTextFile : public ::testing::Test {
  protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_.file(name);
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before its path is handed on. Binary mode stops Windows from writing "\n" as
        // "\r\n", which would shift sizes and offsets.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    zmu::testing::TempDir dir_;
};

TEST_F(ReadProgramTextFile, TextUpToTheLimitIsReadWhole) {
    const std::string program = "%1\r\n N0 T1\r\n";
    ProgramTextFile file = readProgramTextFile(write("p.txt", program));
    EXPECT_EQ(file.problem, TextFileProblem::None);
    EXPECT_EQ(file.bytes, program);
    EXPECT_EQ(textFileProblemText(file), "");

    // The limit itself is still allowed; the next test goes one byte over it.
    const std::string atLimit(kMaxProgramTextBytes, 'X');
    file = readProgramTextFile(write("big.txt", atLimit));
    EXPECT_EQ(file.problem, TextFileProblem::None);
    EXPECT_EQ(file.bytes.size(), kMaxProgramTextBytes);
}

TEST_F(ReadProgramTextFile, LargerFileIsRefusedWithNoBytes) {
    const ProgramTextFile file =
        readProgramTextFile(write("big.txt", std::string(kMaxProgramTextBytes + 1, 'X')));
    EXPECT_EQ(file.problem, TextFileProblem::TooLarge);
    // A refused file yields nothing at all, rather than its first part, which could pass for a
    // complete program.
    EXPECT_TRUE(file.bytes.empty());
    EXPECT_EQ(textFileProblemText(file),
              "is larger than 1048576 bytes, the most a program text file may hold");
}

// An endless device is read no further than the limit.
TEST_F(ReadProgramTextFile, EndlessDeviceIsReadOnlyUpToTheLimit) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/zero";
#else
    // The device has no end and no useful file size, so the limit must hold while reading. Its
    // bytes are all zero, so TooLarge instead of NotText also shows that size is judged before
    // content.
    EXPECT_EQ(readProgramTextFile("/dev/zero").problem, TextFileProblem::TooLarge);
#endif
}

TEST_F(ReadProgramTextFile, BinaryFileIsRefusedNamingTheByte) {
    ProgramTextFile file = readProgramTextFile(write("image.zmu", std::string("\x00\x80", 2)));
    EXPECT_EQ(file.problem, TextFileProblem::NotText);
    EXPECT_TRUE(file.bytes.empty());
    EXPECT_EQ(textFileProblemText(file), "holds a zero byte at offset 0: not a program text file");

    file = readProgramTextFile(write("esc.txt", "X1\r\n\x1B"));
    EXPECT_EQ(file.problem, TextFileProblem::NotText);
    // "X1\r\n" fills offsets 0 to 3, which puts the escape at 4. Zero is named in words, this
    // control byte by its hex code.
    EXPECT_EQ(textFileProblemText(file),
              "holds the control byte 0x1B at offset 4: not a program text file");
}

TEST_F(ReadProgramTextFile, MissingFileOrFolderCannotBeRead) {
    // A folder can be opened as a stream on some systems and fail only when read, so a successful
    // open is not enough to call a path readable.
    for (const std::string& path : {dir_.file("missing.txt"), dir_.path().string()}) {
        const ProgramTextFile file = readProgramTextFile(path);
        EXPECT_EQ(file.problem, TextFileProblem::CannotRead) << path;
        EXPECT_EQ(textFileProblemText(file), "cannot be read");
    }
}

}  // namespace
}  // namespace zmu
