// SPDX-License-Identifier: GPL-3.0-or-later
// Programs as operators write them: correct ones of the usual kinds give no word at all, and each
// habit of other controls that the parser turns into other frames gives exactly its warning.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "codec/help_text.h"
#include "codec/program_diagnostics.h"
#include "codec/program_parser.h"
#include "codec_test_support.h"

namespace zmu {
namespace {

using Lines = std::vector<std::string>;
using R = DiagnosticReason;

// Written here in UTF-8, handed over in Windows-1251 as the window does.
Lines inCodePage(const Lines& utf8) {
    // One line goes in and one comes out in the same order, so line indexes stay valid. Columns do
    // not: in the code page each Cyrillic letter is one byte, so S800 after T1(РЕЗЕЦ) is at column
    // 13, where UTF-8 would put it at 18.
    Lines lines;
    for (const std::string& line : utf8) {
        lines.push_back(cp1251::fromUtf8(line));
    }
    return lines;
}

std::string described(const std::vector<ProgramDiagnostic>& diagnostics) {
    std::string text;
    for (const ProgramDiagnostic& d : diagnostics) {
        // Diagnostics count lines and columns from 0; the text for a failure message counts from
        // 1.
        text += std::to_string(d.line + 1) + ":" + std::to_string(d.column + 1) + ": " +
                cp1251::toUtf8(diagnosticMessage(d)) + "\n";
    }
    return text;
}

struct Program {
    const char* name;
    Lines lines;
};

void PrintTo(const Program& p, std::ostream* os) {
    *os << p.name;
}

// Each program must pass twice: the parser has to accept it, and the check must report neither an
// error nor a warning.
class CorrectPrograms : public testing::TestWithParam<Program> {};

TEST_P(CorrectPrograms, GiveNoWordAtAll) {
    const Lines lines = inCodePage(GetParam().lines);
    std::vector<std::uint16_t> buffer(test::kParseBufferWords);
    Lines errors;
    EXPECT_TRUE(parseProgramText(lines, buffer, errors));
    const std::vector<ProgramDiagnostic> found = checkProgramText(lines);
    EXPECT_TRUE(found.empty()) << described(found);
}

// A line fills one frame per word from its N number on, and lines without a number go on from
// there. In the threading cycle, N5 and its four following lines take frames 5 to 9, which leaves
// N10 free. When changing a program, keep every N number above the last frame used before it, or
// it is no longer a program without warnings. Lower case, comments left open and lines starting
// with % or ^ are accepted as well.
INSTANTIATE_TEST_SUITE_P(
    Corpus, CorrectPrograms,
    testing::Values(
        Program{"outer_turning",
                {"%1236", " N0     T1(ПРОХОДНОЙ Т15К6, Т№1)", " N1     S800", " N2     M3",
                 " N3     #X4200", " N4     #Z200", " N5     G77* X3800* Z-6000* F20* P100",
                 " N10    X3600", " N11    Z-6000", " N12    #Z200", " N13    #X4200", " N20    M5",
                 " N21    M30", "^"}},
        Program{"facing_with_a_comment_line_and_lower_case",
                {"%20", "(ПОДРЕЗКА ТОРЦА)", " n0 t2(подрезной)", " n1 s630", " n2 m3 m8",
                 " n4 #x6200", " n5 #z0", " n6 g1* x0* f15", " n9 #w300", " n10 m9", " n11 m30"}},
        Program{
            "threading_cycle_over_several_lines",
            {"%33", " N0     T4(РЕЗЬБОВОЙ М30х2)", " N1     S200", " N2     M3", " N3     #X3400",
             " N4     #Z500", " N5     G33*", "        X2970*", "        Z-4000*", "        F200*",
             "        P120", " N10    #X3400", " N11    #Z500", " N12    M30"}},
        Program{
            "grooving_with_chamfers_and_relative_moves",
            {"%45", " N0     T3(КАНАВОЧНЫЙ b=4)", " N1     S400", " N2     M3", " N3     #X4400",
             " N4     #Z-2500", " N5     U-600", " N6     \"X300", " N7     >Z1306", " N8     <X5",
             " N9     W-120", " N10    #U1000", " N11    #Z200", " N12    M30"}},
        Program{"arcs_and_a_subprogram_call_near_the_zone_end",
                {"%999", " N0     T1(Позиция - 6", " N1     S500", " N2     M3",
                 " N10    G2* X3000* Z-2000* P1500", " N14    G3* X4000* Z-3000* P1000",
                 " N20    G25* P900", " N30    M30", "(ПОДПРОГРАММА)", " N900   #X5000",
                 " N901   G77* X4800* Z-1000* F30* P50", " N998   G26", " N999   M30"}},
        Program{"sentence_view_of_a_zone",
                {"%0", " N0   T1 ", " N1   S500 ", " N2   M3 ", " N10   #Z17400 ", " N12   U4200 ",
                 " N15   G77 X3100 Z-11000 F35 P100 ", " N22   Z1870 ", "^"}},
        Program{"limits_of_the_value_fields",
                {" N0 X8388607", " N1 Z-8388608", " N2 S999999", " N3 U-1", " N4 F0"}}));

// The help text's example, in the code page already.
TEST(CorrectPrograms, HelpTextExampleGivesNoWordAtAll) {
    const std::vector<ProgramDiagnostic> found = checkProgramText(helpTextExampleProgram());
    EXPECT_TRUE(found.empty()) << described(found);
}

// A program with a habit that changes its meaning, what the check must say about it, and some of
// the frames the parser still stores.
struct Slip {
    const char* name;
    Lines lines;
    struct Said {
        DiagnosticSeverity severity;
        R reason;
        // Line and column count from 0, the column in Windows-1251 bytes.
        std::size_t line;
        std::size_t column;
        // Kept in UTF-8; the test converts the hint it gets back before comparing.
        std::string hint;
        // The frame where a word or a gap really lands, or -1 for a reason that names none. For N1
        // written when frame 1 is already used, it is 2.
        long frame = -1;
    };
    std::vector<Said> said;
    // What the parser stores all the same: frame index, control word, value word.
    std::vector<std::array<std::uint16_t, 3>> stored;
};

void PrintTo(const Slip& s, std::ostream* os) {
    *os << s.name;
}

class Slips : public testing::TestWithParam<Slip> {};

constexpr auto kWarning = DiagnosticSeverity::Warning;
constexpr auto kError = DiagnosticSeverity::Error;

// The diagnostics have to match in number and order, so an additional warning fails the test as
// much as one that is absent.
TEST_P(Slips, GiveExactlyTheirWarningAndTheParseStays) {
    const Slip& slip = GetParam();
    const Lines lines = inCodePage(slip.lines);
    const std::vector<ProgramDiagnostic> found = checkProgramText(lines);
    // Stops the test on a difference in number, since the loop indexes both lists together.
    ASSERT_EQ(found.size(), slip.said.size()) << described(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(described({found[i]}));
        EXPECT_EQ(found[i].severity, slip.said[i].severity);
        EXPECT_EQ(found[i].reason, slip.said[i].reason);
        EXPECT_EQ(found[i].line, slip.said[i].line);
        EXPECT_EQ(found[i].column, slip.said[i].column);
        EXPECT_EQ(cp1251::toUtf8(found[i].hint), slip.said[i].hint);
        EXPECT_EQ(found[i].frame, slip.said[i].frame);
    }
    std::vector<std::uint16_t> buffer(test::kParseBufferWords);
    Lines errors;
    // The result is not looked at, because some slips are errors and others only warnings. What
    // matters here is the frames left in the buffer.
    parseProgramText(lines, buffer, errors);
    // Only the listed frames are compared. A frame takes two words, control at 2 * frame and value
    // right after it, so frame 5 is at words 10 and 11.
    for (const auto& [frame, control, value] : slip.stored) {
        EXPECT_EQ(buffer[2 * frame], control) << "frame " << frame;
        EXPECT_EQ(buffer[2 * frame + 1], value) << "frame " << frame;
    }
}

// Run-together words follow from the right-to-left reading. In T1S800 the S stores 800 and takes
// up a digit place itself, so T then reads 10800, and codes 5 and 6 combine to 7: 0x8701, 0x0800.
// In the first slip the space gives the comment an empty frame 1 of its own, which pushes N1 to
// frame 2. Values past 24 bits wrap: Z-9000000 becomes -9000000 + 16777216 = 7777216.
INSTANTIATE_TEST_SUITE_P(
    Corpus, Slips,
    testing::Values(Slip{"space_before_a_comment_shifts_the_numbered_lines",
                         {"N0 T1 (ПРОХОДНОЙ)", "N1 S800"},
                         {{kWarning, R::SpaceBeforeComment, 0, 5, "T1(", 1},
                          {kWarning, R::FrameNumberTaken, 1, 0, "", 2}},
                         {{0, 0x0600, 0x0001}, {1, 0x8000, 0x0000}, {2, 0x8500, 0x0800}}},
                    Slip{"words_run_together_make_another_frame",
                         {"N0 T1S800"},
                         {{kWarning, R::WordsRunTogether, 0, 3, "T1 S800"}},
                         {{0, 0x8701, 0x0800}}},
                    Slip{"star_between_words_without_a_space",
                         {"N5 X3100*Z-11000"},
                         {{kWarning, R::WordsRunTogether, 0, 3, "X3100* Z-11000"}},
                         {{5, 0x03FF, 0x4B08}}},
                    Slip{"words_after_the_comment_close_are_comment",
                         {"N0 T1(РЕЗЕЦ) S800", "(ЧИСТОВОЙ) M3"},
                         {{kWarning, R::TextAfterComment, 0, 13, ""},
                          {kWarning, R::TextAfterComment, 1, 11, ""}},
                         {{0, 0x8600, 0x0001}, {1, 0x8000, 0x0000}}},
                    Slip{"lines_numbered_as_on_other_controls",
                         {"N1 G1 X100 Z5", "N2 X90 Z-20", "N3 X80 Z-30"},
                         {{kWarning, R::FrameNumberTaken, 1, 0, "", 4},
                          {kWarning, R::FrameNumberTaken, 2, 0, "", 6}},
                         {{4, 0x0100, 90}, {6, 0x0100, 80}}},
                    Slip{"frame_number_going_back",
                         {"N5 X1", "N3 Z2"},
                         {{kWarning, R::FrameNumberTaken, 1, 0, "", 6}},
                         {{6, 0x8200, 2}}},
                    Slip{"star_standing_apart",
                         {"G77 * X3100 * Z-11000"},
                         {{kWarning, R::StarStandsAlone, 0, 4, "G77*"},
                          {kWarning, R::StarStandsAlone, 0, 12, "X3100*"}},
                         {{1, 0x0000, 0x0000}, {3, 0x0000, 0x0000}}},
                    Slip{"flag_standing_apart",
                         {"# X2000", "> Z1306"},
                         {{kWarning, R::FlagStandsAlone, 0, 0, "#X2000"},
                          {kWarning, R::FlagStandsAlone, 1, 0, ">Z1306"}},
                         {{0, 0xB000, 0x0000}, {2, 0x9000, 0x0000}}},
                    Slip{"digits_without_a_letter",
                         {"X31 00", "N5 3100"},
                         {{kWarning, R::DigitsWithoutLetter, 0, 4, "X3100"},
                          {kWarning, R::DigitsWithoutLetter, 1, 3, ""}},
                         {{0, 0x8100, 31}, {1, 0x8000, 0x0000}, {5, 0x8000, 0x0000}}},
                    Slip{"values_past_the_24_bit_field",
                         {"X8388608", "Z-9000000", "F-99999999"},
                         {{kWarning, R::ValueOutOfRange, 0, 0, "X-8388608"},
                          {kWarning, R::ValueOutOfRange, 1, 0, "Z7777216"},
                          {kWarning, R::ValueOutOfRange, 2, 0, "F663297"}},
                         {{0, 0x8180, 0x0000}}},
                    Slip{"missing_space_in_a_g_word_is_the_error_told",
                         {"G77X3100"},
                         {{kError, R::WordsRunTogether, 0, 0, "G77 X3100"}},
                         {}},
                    Slip{"tilde_for_rapid_and_letter_o_for_zero",
                         {"~X2000", "Z1O0"},
                         {{kError, R::NotAFlag, 0, 0, "#"}, {kError, R::LatinOForZero, 1, 2, "0"}},
                         {}}));

}  // namespace
}  // namespace zmu
