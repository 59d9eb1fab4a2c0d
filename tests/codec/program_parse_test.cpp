// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule for "parsed" that the zone write, the text load, zmutool put and check share.
#include "codec/program_parse.h"

#include <gtest/gtest.h>

#include <array>

#include "codec/program_parser.h"

namespace zmu {
namespace {

struct ParseCase {
    const char* name;
    std::vector<std::string> lines;
    bool parsed;
    std::vector<std::string> errorLines;
    std::optional<std::string> conversionError;
};

const ParseCase kCases[] = {
    {"NoLines", {}, true, {}, std::nullopt},
    {"HeaderAndEndOnly", {"%0", "^"}, true, {}, std::nullopt},
    {"Program",
     {"%0", " N0   T1 ", " N15   G77 X3100 Z-11000 F35 P100 ", "^"},
     true,
     {},
     std::nullopt},
    {"RejectedCharacter", {"X2000.5 Z7"}, false, {"%???? X2000.5 Z7"}, std::nullopt},
    // Earlier error lines are skipped as report lines, so a failed text parses after its marks.
    {"EarlierMarksAreSkipped", {"X1", "%???? X2000.5 Z7"}, true, {}, std::nullopt},
    {"BadFrameNumber", {"X1", "N1A X2"}, false, {}, "'01A' is not a valid integer value"},
    {"MarksBeforeABadFrameNumber",
     {"x5)", "N1A"},
     false,
     {"%???? X5)"},
     "'01A' is not a valid integer value"},
};

class ProgramParseRule : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ProgramParseRule, TellsWhetherTheTextMayBeWritten) {
    std::array<std::uint16_t, 2 * kParseBufferFrames> buffer{};
    const ProgramParse parse = parseProgram(GetParam().lines, buffer);
    EXPECT_EQ(parse.parsed, GetParam().parsed);
    EXPECT_EQ(parse.errorLines, GetParam().errorLines);
    EXPECT_EQ(parse.conversionError, GetParam().conversionError);
}

INSTANTIATE_TEST_SUITE_P(Texts, ProgramParseRule, ::testing::ValuesIn(kCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ProgramParse, LeavesTheFramesInTheParseBuffer) {
    std::array<std::uint16_t, 2 * kParseBufferFrames> buffer{};
    ASSERT_TRUE(parseProgram({"N2 X1"}, buffer).parsed);
    EXPECT_EQ(buffer[0], 0x8000);  // frames before N2 are empty
    EXPECT_EQ(buffer[4], 0x8100);
    EXPECT_EQ(buffer[5], 0x0001);
}

}  // namespace
}  // namespace zmu
