// SPDX-License-Identifier: GPL-3.0-or-later
// Program text lines into frames of the parse buffer, with the error lines they report.
#include "codec/program_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "codec/cp1251.h"
#include "codec_test_support.h"

namespace zmu {
namespace {

using test::FrameAt;
using Lines = std::vector<std::string>;

// Lines are written here in UTF-8 and handed over in Windows-1251, as the window does.
Lines inCodePage(const Lines& utf8Lines) {
    // Each character becomes one byte, so the cases with Cyrillic comments exercise the parser's
    // upper-casing on single-byte letters, ё included, and positions in such a line count bytes.
    // ASCII text comes through unchanged.
    Lines lines;
    for (const std::string& line : utf8Lines) {
        lines.push_back(cp1251::fromUtf8(line));
    }
    return lines;
}

// One program text with the whole outcome expected of it. An entry in frames is a frame index
// followed by the frame's two words. A frame that stays empty can be left out, as frame 0 is for
// "X2000.5 Z7", where the rejected token still uses up its place and Z7 lands in frame 1.
struct ParseCase {
    const char* name;
    Lines lines;
    std::vector<FrameAt> frames;
    Lines errorLines;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as ParseCase. Without it a failing case would be shown as a dump of the struct's
// bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state of its own: every case builds its buffer and error list inside the test body, so
// cases can run in any order or alone.
class ParseCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCases, FramesAndErrorLines) {
    const ParseCase& c = GetParam();
    // Leftovers of an earlier parse must not survive.
    std::vector<std::uint16_t> buffer(test::kParseBufferWords, 0x1234);
    Lines errors;
    const bool ok = parseProgramText(inCodePage(c.lines), buffer, errors);
    // The expected lines go through the same conversion as the input, because the parser returns
    // its error lines in the code page it was given; comparing them with the UTF-8 literals would
    // fail on Cyrillic comments.
    EXPECT_EQ(errors, inCodePage(c.errorLines));
    // In this form of the call the result and the error list must agree: false exactly when at
    // least one line was reported. The form that also takes diagnostics does not keep this rule,
    // since a bad frame number there fails the parse without adding an error line.
    EXPECT_EQ(ok, c.errorLines.empty());
    EXPECT_TRUE(test::holdsExactly(buffer, c.frames));
}

// Bit 0x8000 of a frame's first word ends a sentence. A line of one or two tokens leaves it set on
// every frame: "X1 Z2" gives 0x8100 and 0x8200. From three tokens on, it is cleared on all but the
// last, and the N token counts, so "N5 X1 Z2" gives 0x0100 and 0x8200. A trailing "*" clears it by
// hand, as "N2 *" shows with 0x0000. A rejected token keeps its frame and its chaining: in "N4 X5)
// Z6" frame 4 becomes 0x0000 rather than 0x8000.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCases,
    testing::Values(
        ParseCase{"report_header_and_end_lines_are_skipped",
                  {"%0", "X100 (50% feed)", "^", "%???? X1", "M5 ^", " N1 X2"},
                  {{1, 0x8100, 0x0002}},
                  {}},
        ParseCase{"blank_and_comment_lines_are_skipped",
                  {"", "   ", "\t\r", "(just a comment)", "   (indented) X5", "X1"},
                  {{0, 0x8100, 0x0001}},
                  {}},
        ParseCase{"trimming_drops_control_characters_at_the_ends",
                  {"\t N3  X1\r", "\x01Z2\x1F"},
                  {{3, 0x8100, 0x0001}, {4, 0x8200, 0x0002}},
                  {}},
        ParseCase{"lower_case",
                  {"n15 g77 x3100 z-11000 f35 p100", "u1 w2"},
                  {{15, 0x0300, 0x0077},
                   {16, 0x0100, 0x0C1C},
                   {17, 0x02FF, 0xD508},
                   {18, 0x0800, 0x0023},
                   {19, 0x8700, 0x0064},
                   {20, 0xC100, 0x0001},
                   {21, 0xC200, 0x0002}},
                  {}},
        ParseCase{"two_tokens_make_two_sentences",
                  {"X1 Z2"},
                  {{0, 0x8100, 0x0001}, {1, 0x8200, 0x0002}},
                  {}},
        ParseCase{"three_tokens_chain_all_but_the_last",
                  {"X1 Z2 F3"},
                  {{0, 0x0100, 0x0001}, {1, 0x0200, 0x0002}, {2, 0x8800, 0x0003}},
                  {}},
        ParseCase{"frame_number_counts_as_a_token",
                  {"N5 X1 Z2"},
                  {{5, 0x0100, 0x0001}, {6, 0x8200, 0x0002}},
                  {}},
        ParseCase{"frame_number_alone_moves_on", {"N5", "X1"}, {{5, 0x8100, 0x0001}}, {}},
        ParseCase{"frame_number_going_back_has_no_effect",
                  {"N9 X1", "N3 Z2", "N10 F4", "N"},
                  {{9, 0x8100, 0x0001}, {10, 0x8200, 0x0002}, {11, 0x8800, 0x0004}},
                  {}},
        ParseCase{"frame_number_with_leading_zeros",
                  {"N007 T1", "N00000000000000000000000000008 T2"},
                  {{7, 0x8600, 0x0001}, {8, 0x8600, 0x0002}},
                  {}},
        ParseCase{"spaces_split_a_frame_and_space_before_comment_leaves_an_empty_token",
                  {"N2 # X 2000 (Резец № 3)", "X1"},
                  {{2, 0x3000, 0x0000},
                   {3, 0x0100, 0x0000},
                   {4, 0x0000, 0x0000},
                   {5, 0x8000, 0x0000},
                   {6, 0x8100, 0x0001}},
                  {}},
        ParseCase{
            "comment_right_after_a_frame_leaves_no_token",
            {"N2 # X 2000(Резец № 3)", "X1"},
            {{2, 0x3000, 0x0000}, {3, 0x0100, 0x0000}, {4, 0x8000, 0x0000}, {5, 0x8100, 0x0001}},
            {}},
        ParseCase{"comment_after_a_space_chains_the_frame",
                  {"N0 T1 (COMMENT)", "X1"},
                  {{0, 0x0600, 0x0001}, {1, 0x8000, 0x0000}, {2, 0x8100, 0x0001}},
                  {}},
        ParseCase{"comment_directly_after_the_frame",
                  {"N0 T1(COMMENT)", "X1"},
                  {{0, 0x8600, 0x0001}, {1, 0x8100, 0x0001}},
                  {}},
        ParseCase{
            "star_alone_is_an_empty_frame_that_goes_on", {"N2 *", "N3"}, {{2, 0x0000, 0x0000}}, {}},
        ParseCase{"any_number_of_tokens",
                  {"N1 X1 X2 X3 X4 X5 X6 X7 X8 X9 X10 X11 X12"},
                  {{1, 0x0100, 1},
                   {2, 0x0100, 2},
                   {3, 0x0100, 3},
                   {4, 0x0100, 4},
                   {5, 0x0100, 5},
                   {6, 0x0100, 6},
                   {7, 0x0100, 7},
                   {8, 0x0100, 8},
                   {9, 0x0100, 9},
                   {10, 0x0100, 10},
                   {11, 0x0100, 11},
                   {12, 0x8100, 12}},
                  {}},
        ParseCase{"rejected_character_stops_the_token",
                  {"X2000.5 Z7"},
                  {{1, 0x8200, 0x0007}},
                  {"%???? X2000.5 Z7"}},
        ParseCase{"rejected_closing_bracket_keeps_the_chaining",
                  {"N4 X5) Z6"},
                  {{4, 0x0000, 0x0000}, {5, 0x8200, 0x0006}},
                  {"%???? N4 X5) Z6"}},
        ParseCase{"frame_keeps_what_was_right_of_the_rejected_character",
                  {"AX5 N7 #+G12"},
                  {{0, 0x0100, 0x0005}, {1, 0x0000, 0x0000}, {2, 0x8300, 0x0012}},
                  {"%???? AX5 N7 #+G12"}},
        ParseCase{"unrecognised_frame_line_is_rejected",
                  {"8F00  ?????"},
                  {{0, 0x8800, 0x0000}},
                  {"%???? 8F00  ?????"}},
        ParseCase{"error_line_is_upper_cased_comment_included",
                  {"  x1,5 (резец ёж)  ", "Z1\tZ2"},
                  {{2, 0x8200, 0x0002}},
                  {"%???? X1,5 (РЕЗЕЦ ЁЖ)", "%???? Z1\tZ2"}},
        ParseCase{"frames_past_the_zone_are_reported_not_written",
                  {"N998 X1 Z2 F3 G4"},
                  {{998, 0x0100, 0x0001}, {999, 0x0200, 0x0002}},
                  {"%???? N998 X1 Z2 F3 G4"}},
        ParseCase{"frame_number_past_the_zone_is_reported",
                  {"N999 X1", "N1000", "N5000 Z2", "N2147483647", "F3"},
                  {{999, 0x8100, 0x0001}},
                  {"%???? N1000", "%???? N5000 Z2", "%???? N2147483647", "%???? F3"}},
        ParseCase{"seventh_bcd_digit_is_reported",
                  {"G1234567", "T1000000 X1", "G5X1234567", "M0000003"},
                  {{0, 0x8000, 0x0000},
                   {1, 0x8000, 0x0000},
                   {2, 0x8100, 0x0001},
                   {3, 0x8112, 0xD687},
                   {4, 0x8400, 0x0003}},
                  {"%???? G1234567", "%???? T1000000 X1", "%???? G5X1234567"}}));

// The messages show that the number is read from "0" plus whatever follows N. That is why a bare
// "N" counts as frame 0 and raises nothing, and why "N-5" fails as '0-5' instead of giving a
// negative index. The upper limit is that of a signed 32-bit integer: 2147483647 converts and is
// then reported as past the zone, while 2147483648 fails here.
TEST(ProgramParser, BadFrameNumberRaisesTheConversionMessage) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"N1A X5", "'01A' is not a valid integer value"},
        {"n1a", "'01A' is not a valid integer value"},
        {"N-5 X1", "'0-5' is not a valid integer value"},
        {"N+5", "'0+5' is not a valid integer value"},
        {"NX1 Z2", "'0X1' is not a valid integer value"},
        {"N2147483648", "'02147483648' is not a valid integer value"},
        {"N99999999999999999999", "'099999999999999999999' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::uint16_t> buffer(test::kParseBufferWords);
        Lines errors;
        // Caught by hand rather than with EXPECT_THROW, because the message text is checked too,
        // and because the buffer and error list are examined after the exception has left the
        // parser.
        try {
            parseProgramText({"X1.5", "N3 Z2", c.line, "N9 F1"}, buffer, errors);
            ADD_FAILURE() << "no conversion error";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // What came before the failure stays: its error line and its frames.
        EXPECT_EQ(errors, Lines{"%???? X1.5"});
        // Frame 3 being the only one filled also proves that "N9 F1", the line after the failure,
        // was never read.
        EXPECT_TRUE(test::holdsExactly(buffer, {{3, 0x8200, 0x0002}}));
    }
}

// However many tokens of a line are rejected, the line is reported once: the text area must not
// grow by the whole line for every bad token.
TEST(ProgramParser, ManyRejectedTokensGiveOneErrorLinePerLine) {
    std::string manyBad;
    for (int i = 0; i < 900; ++i) {
        manyBad += "X1.5 ";
    }
    // Z7 is the one good token and the last of 901. With "X1" in frame 0, the rejected tokens take
    // frames 1 to 900 and Z7 takes frame 901, which is still inside the zone of 1000 frames.
    manyBad += "Z7";
    std::vector<std::uint16_t> buffer(test::kParseBufferWords);
    Lines errors;
    EXPECT_FALSE(
        parseProgramText({"X1", manyBad, "G1234567 T1234567 M1.5", "N1500 X1 Z2"}, buffer, errors));
    // The second reported line mixes two kinds of fault, too many digits in G and T and a
    // forbidden character in M, and still appears once.
    EXPECT_EQ(errors,
              (Lines{"%???? " + manyBad, "%???? G1234567 T1234567 M1.5", "%???? N1500 X1 Z2"}));
    // Every token is still encoded: the 900 rejected ones as chained empty frames.
    EXPECT_EQ(buffer[0], 0x8100);
    // A frame is two words, so index 2 * 900 is the first word of the last rejected token. It must
    // be 0x0000, chained to what follows; 0x8000 would cut the sentence before Z7.
    EXPECT_EQ(buffer[2 * 900], 0x0000);
    EXPECT_EQ(buffer[2 * 901], 0x8200);
    EXPECT_EQ(buffer[2 * 901 + 1], 0x0007);
}

TEST(ProgramParser, EachParseStartsAfresh) {
    std::vector<std::uint16_t> buffer(test::kParseBufferWords);
    Lines errors;
    // Leaves traces of every kind for the second parse to trip over: filled frames 21 and 40, a
    // reported line, and a write position past frame 40.
    EXPECT_FALSE(parseProgramText({"N20 X1.0 Z5", "N40 G1"}, buffer, errors));
    EXPECT_EQ(errors.size(), 1u);

    Lines secondErrors;
    EXPECT_TRUE(parseProgramText({"N3 X7"}, buffer, secondErrors));
    EXPECT_TRUE(secondErrors.empty());
    // If the position were carried over, N3 would be a step back and have no effect, and X7 would
    // land after frame 40 instead of in frame 3.
    EXPECT_TRUE(test::holdsExactly(buffer, {{3, 0x8100, 0x0007}}));
}

TEST(ProgramParser, NeverWritesOutsideTheBufferGiven) {
    // A buffer of 50 frames, inside a larger block whose guard words must stay as they are.
    std::vector<std::uint16_t> block(120, 0xBEEF);
    const std::span<std::uint16_t> buffer(block.data(), 100);
    Lines errors;
    // F3 would go to frame 50, words 100 and 101, which are the first guard words. N70 would start
    // at word 140, beyond even the block of 120.
    EXPECT_FALSE(parseProgramText({"N48 X1 Z2 F3", "N70 G1"}, buffer, errors));
    EXPECT_EQ(errors, (Lines{"%???? N48 X1 Z2 F3", "%???? N70 G1"}));
    EXPECT_TRUE(test::holdsExactly(buffer, {{48, 0x0100, 0x0001}, {49, 0x0200, 0x0002}}));
    EXPECT_TRUE(std::all_of(block.begin() + 100, block.end(),
                            [](std::uint16_t word) { return word == 0xBEEF; }));

    // A larger buffer is used up to its 2048 frames and no further.
    std::vector<std::uint16_t> large(5000, 0xBEEF);
    // The list still holds the two lines from the call above, yet the result is true: it tells
    // about this parse alone, not about what the list contained on entry.
    EXPECT_TRUE(parseProgramText({"N999 M30"}, large, errors));
    EXPECT_TRUE(test::holdsExactly(std::span(large).first(test::kParseBufferWords),
                                   {{999, 0x8400, 0x0030}}));
    EXPECT_TRUE(std::all_of(large.begin() + test::kParseBufferWords, large.end(),
                            [](std::uint16_t word) { return word == 0xBEEF; }));
}

TEST(ProgramParser, DecodedSentenceLineGivesTheSameFrames) {
    std::vector<std::uint16_t> fromHelpLines(test::kParseBufferWords);
    std::vector<std::uint16_t> fromDecodedLine(test::kParseBufferWords);
    Lines errors;
    // Here the chaining is written out with "*", while the second text relies on its token count.
    // Its closing space must be trimmed before splitting, or an empty token would follow P100 and
    // take over the end of the sentence.
    ASSERT_TRUE(
        parseProgramText({" N15    G77* X3100* Z-11000* F35* P100"}, fromHelpLines, errors));
    ASSERT_TRUE(parseProgramText({" N15   G77 X3100 Z-11000 F35 P100 "}, fromDecodedLine, errors));
    EXPECT_EQ(fromHelpLines, fromDecodedLine);
    // Equality alone would also hold if both texts were encoded wrongly, so the words are pinned.
    // G77 is stored as decimal digits, 0x0077, but F35 in binary, 0x0023. Z-11000 is the 24-bit
    // two's complement 0xFFD508, with its top byte FF in the first word beside the address code
    // 02.
    EXPECT_TRUE(test::holdsExactly(fromDecodedLine, {{15, 0x0300, 0x0077},
                                                     {16, 0x0100, 0x0C1C},
                                                     {17, 0x02FF, 0xD508},
                                                     {18, 0x0800, 0x0023},
                                                     {19, 0x8700, 0x0064}}));
}

// The parser's own reasons and positions: the column counts bytes of the line as given, before
// trimming; the subject is the text as written, before upper-casing.
TEST(ProgramParser, TellsWhyAndWhereItRejects) {
    using R = DiagnosticReason;
    struct Case {
        const char* line;
        // Reason, column, length and subject, in the order the parser is expected to record them.
        std::vector<std::tuple<R, std::size_t, std::size_t, std::string>> expected;
    };
    // In the first case the tab and two spaces are columns 0 to 2, so the comma is at 5, and the
    // dot inside the comment is not reported. A forbidden character is marked alone, too many
    // digits mark the whole token, and running out of zone marks everything from the first token
    // that does not fit: F3 at column 11 through G4, 5 bytes.
    const Case cases[] = {
        {"\t  x1,5 (a.b)", {{R::CharacterNotAllowed, 5, 1, ","}}},
        {"N4 X5) Z6 a",
         {{R::CharacterNotAllowed, 5, 1, ")"}, {R::CharacterNotAllowed, 10, 1, "a"}}},
        {"Z1\tZ2", {{R::CharacterNotAllowed, 2, 1, "\t"}}},
        {" g1234567 X1", {{R::TooManyBcdDigits, 1, 8, "g1234567"}}},
        {"G5X1234567*", {{R::TooManyBcdDigits, 0, 11, "G5X1234567*"}}},
        {"  N1000 X1 Z2", {{R::FramePastZoneEnd, 2, 5, "N1000"}}},
        {"N998 X1 Z2 F3 G4", {{R::FramePastZoneEnd, 11, 5, "F3 G4"}}},
        {"N1A X5", {{R::FrameNumberNotInteger, 0, 3, "N1A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::uint16_t> buffer(test::kParseBufferWords);
        Lines errors;
        std::vector<ProgramDiagnostic> diagnostics;
        // The good line "X1" comes first so that the faulty one has index 1, which shows that
        // diagnostics count lines from zero.
        EXPECT_FALSE(parseProgramText({"X1", c.line}, buffer, errors, diagnostics));
        // The space before "(" is a warning of its own, told elsewhere.
        std::erase_if(diagnostics, [](const ProgramDiagnostic& d) {
            return d.severity == DiagnosticSeverity::Warning;
        });
        // Must stop the test on a mismatch, because the loop below indexes c.expected by the
        // position in diagnostics.
        ASSERT_EQ(diagnostics.size(), c.expected.size());
        for (std::size_t i = 0; i < diagnostics.size(); ++i) {
            const auto& [reason, column, length, subject] = c.expected[i];
            EXPECT_EQ(diagnostics[i].severity, DiagnosticSeverity::Error);
            EXPECT_EQ(diagnostics[i].reason, reason) << i;
            EXPECT_EQ(diagnostics[i].line, 1u);
            EXPECT_EQ(diagnostics[i].column, column) << i;
            EXPECT_EQ(diagnostics[i].length, length) << i;
            EXPECT_EQ(diagnostics[i].subject, subject) << i;
        }
    }
}

// Asked for reasons, the parser records a bad frame number and reads on, as if the line had none;
// the text still does not parse.
TEST(ProgramParser, WithReasonsABadFrameNumberIsRecordedAndTheParseGoesOn) {
    std::vector<std::uint16_t> buffer(test::kParseBufferWords);
    Lines errors;
    std::vector<ProgramDiagnostic> diagnostics;
    EXPECT_FALSE(
        parseProgramText({"N3 X1", "N1A X5 Z6 F7", "N-2", "X1.5"}, buffer, errors, diagnostics));
    // Neither "N1A" nor "N-2" adds an error line, so an empty error list does not mean success
    // when diagnostics are requested; use the return value.
    EXPECT_EQ(errors, Lines{"%???? X1.5"});
    // After N3 X1 the next free frame is 4, and the line with the bad number simply continues
    // there with X5, Z6 and F7. Its N token still counts towards chaining, and "N-2" alone uses no
    // frame.
    EXPECT_TRUE(test::holdsExactly(
        buffer,
        {{3, 0x8100, 0x0001}, {4, 0x0100, 0x0005}, {5, 0x0200, 0x0006}, {6, 0x8800, 0x0007}}));
    ASSERT_EQ(diagnostics.size(), 3u);
    EXPECT_EQ(diagnostics[0].reason, DiagnosticReason::FrameNumberNotInteger);
    EXPECT_EQ(diagnostics[0].line, 1u);
    EXPECT_EQ(diagnostics[1].reason, DiagnosticReason::FrameNumberNotInteger);
    EXPECT_EQ(diagnostics[1].line, 2u);
    EXPECT_EQ(diagnostics[2].reason, DiagnosticReason::CharacterNotAllowed);
    EXPECT_EQ(diagnostics[2].line, 3u);
}

}  // namespace
}  // namespace zmu
