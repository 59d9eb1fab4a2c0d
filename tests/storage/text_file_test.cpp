#include "storage/text_file.h"

#include <gtest/gtest.h>

namespace zmu {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
    const char* label;
    std::string bytes;
    Lines lines;
};

class SplitTextLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextLines, GivesTheLinesTheTextAreaShows) {
    EXPECT_EQ(splitTextLines(GetParam().bytes), GetParam().lines);
}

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

TEST(JoinTextLines, EveryLineEndsWithCrLfAndSplittingGivesTheLinesBack) {
    const Lines lines{"%0", "", "N15 G77 X3100", "^"};
    const std::string text = joinTextLines(lines);
    EXPECT_EQ(text, "%0\r\n\r\nN15 G77 X3100\r\n^\r\n");
    EXPECT_EQ(splitTextLines(text), lines);
    EXPECT_EQ(joinTextLines({}), "");
}

}  // namespace
}  // namespace zmu
