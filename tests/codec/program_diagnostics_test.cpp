// SPDX-License-Identifier: GPL-3.0-or-later
// Why and where program text goes wrong: the reasons and positions of errors and warnings.
#include "codec/program_diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "codec/program_parser.h"
#include "codec_test_support.h"

namespace zmu {

// Has to stand in zmu itself: argument-dependent lookup for ProgramDiagnostic does not search the
// unnamed namespace below, and GoogleTest would then print raw bytes. Subject and hint are turned
// into UTF-8 for the console.
void PrintTo(const ProgramDiagnostic& d, std::ostream* os) {
    *os << (d.severity == DiagnosticSeverity::Error ? "error " : "warning ")
        << static_cast<int>(d.reason) << " at " << d.line << ":" << d.column << "+" << d.length
        << " subject \"" << cp1251::toUtf8(d.subject) << "\" hint \"" << cp1251::toUtf8(d.hint)
        << "\" frame " << d.frame;
}

namespace {

using Lines = std::vector<std::string>;
using R = DiagnosticReason;

constexpr auto kError = DiagnosticSeverity::Error;
constexpr auto kWarning = DiagnosticSeverity::Warning;

// Lines and subjects are written here in UTF-8 and handed over in Windows-1251, as the window
// does; raw cases keep their bytes, for text that is UTF-8 on purpose.
std::string inCodePage(const std::string& utf8) {
    return cp1251::fromUtf8(utf8);
}

// The fields of a ProgramDiagnostic in the same order, with the texts still in the encoding of
// this source.
struct Expected {
    DiagnosticSeverity severity;
    DiagnosticReason reason;
    std::size_t line;
    // Column and length count bytes of the line as handed over, from 0, with leading blanks
    // included: in a tab, two spaces and N4 X5) the bracket is at 8.
    std::size_t column;
    // A character can be longer than one byte when the text is UTF-8: the Cyrillic letter D0 A5
    // has length 2 and the en dash 3, so that the mark covers the whole character.
    std::size_t length;
    std::string subject;  // UTF-8 unless the case is raw
    std::string hint;     // UTF-8 unless the case is raw
    long frame = -1;      // the frame the reason names, where it names one
};

struct CheckCase {
    const char* name;
    Lines lines;
    // The complete list in the order reported, line by line and by column within a line. An empty
    // list means the text must raise nothing.
    std::vector<Expected> expected;
    // Leaves lines, subjects and hints unconverted. The byte order mark cases need it: before a %
    // header the mark is a warning, because that line is skipped anyway, but before frames it is
    // an error.
    bool raw = false;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// Turns a case into the input and the expected output. Both tests use it, so each case also proves
// that checking does not disturb parsing.
class CheckCases : public testing::TestWithParam<CheckCase> {
  protected:
    static Lines linesOf(const CheckCase& c) {
        Lines lines;
        for (const std::string& line : c.lines) {
            // Converting a raw case would change the very bytes it is about.
            lines.push_back(c.raw ? line : inCodePage(line));
        }
        return lines;
    }

    // Subject and hint go through the same conversion as the lines, because the check cuts
    // subjects out of the code page text.
    static std::vector<ProgramDiagnostic> expectedOf(const CheckCase& c) {
        std::vector<ProgramDiagnostic> diagnostics;
        for (const Expected& e : c.expected) {
            diagnostics.push_back({e.severity, e.reason, e.line, e.column, e.length,
                                   c.raw ? e.subject : inCodePage(e.subject),
                                   c.raw ? e.hint : inCodePage(e.hint), e.frame});
        }
        return diagnostics;
    }
};

TEST_P(CheckCases, ReasonsAndPositions) {
    const CheckCase& c = GetParam();
    // Compares whole lists, so a wrong count, order or single field fails the case.
    EXPECT_EQ(checkProgramText(linesOf(c)), expectedOf(c));
}

// The check reads the text as the parser does and changes nothing of that reading: the frames and
// error lines are those of a parse without it.
TEST_P(CheckCases, ParseResultStaysAsItIs) {
    const CheckCase& c = GetParam();
    const Lines lines = linesOf(c);
    // Both buffers start out with the same content, so the comparison of all words at the end also
    // covers frames that neither parse wrote.
    std::vector<std::uint16_t> plain(test::kParseBufferWords);
    std::vector<std::uint16_t> observed(test::kParseBufferWords);
    Lines plainErrors;
    Lines observedErrors;
    std::vector<ProgramDiagnostic> diagnostics;
    bool plainOk = false;
    try {
        // The call without diagnostics throws at a frame number that is not an integer, such as
        // N1A or N-5. Cases with such a number end in the handler below.
        plainOk = parseProgramText(lines, plain, plainErrors);
    } catch (const ConversionError&) {
        // The check goes on past a bad frame number; the plain parse stops there, so only the
        // lines before it compare.
        const bool observedOk = parseProgramText(lines, observed, observedErrors, diagnostics);
        // The call with diagnostics does not throw on the same text but reports failure through
        // its result.
        EXPECT_FALSE(observedOk);
        // Needed before std::equal, which reads as many elements from the second list as the first
        // one has.
        ASSERT_LE(plainErrors.size(), observedErrors.size());
        EXPECT_TRUE(std::equal(plainErrors.begin(), plainErrors.end(), observedErrors.begin()));
        // The plain buffer was left half filled by the exception, so there is nothing to compare
        // it with.
        return;
    }
    const bool observedOk = parseProgramText(lines, observed, observedErrors, diagnostics);
    EXPECT_EQ(observedOk, plainOk);
    EXPECT_EQ(observedErrors, plainErrors);
    // Covers the whole buffer, not just the frames that the text names.
    EXPECT_EQ(observed, plain);
    // Each error line has its reasons, and each reason its error line.
    std::set<std::size_t> explainedLines;
    // A set, because one line can have several reasons but gives one error line: X1.5 Z2,5 F7
    // #+G12 has three reasons and counts once. Warnings are left out, as they add no error line.
    for (const ProgramDiagnostic& d : diagnostics) {
        if (d.severity == DiagnosticSeverity::Error) {
            explainedLines.insert(d.line);
        }
    }
    // Compares the number of lines, not their contents or which lines they are.
    EXPECT_EQ(explainedLines.size(), plainErrors.size());
}

// Whether run-together words are an error depends on the digit count. In G77X3100 the X fills a
// digit place, so G would get 7703100, seven digits, and is refused; g1x5 gives 105, which fits,
// and is only a warning. Past the zone, N998 X1 Z2 F3  G4 puts X1 and Z2 into 998 and 999, and one
// mark of 6 bytes covers F3, both spaces and G4. A comment after a space needs a frame too, so
// N999 M30 (конец) also runs past the end.
INSTANTIATE_TEST_SUITE_P(
    Errors, CheckCases,
    testing::Values(
        CheckCase{"clean_text_has_nothing_to_say",
                  {"%12357", " N0     T1(Позиция - 6", " N15    G77* X3100* Z-11000* F35* P100",
                   "        >Z1306", "", "(только комментарий)", "^"},
                  {}},
        CheckCase{"character_not_allowed_column_counts_trimmed_bytes",
                  {"\t  N4 X5) Z6", "  x1a"},
                  {{kError, R::CharacterNotAllowed, 0, 8, 1, ")", ""},
                   {kError, R::CharacterNotAllowed, 1, 4, 1, "a", ""}}},
        CheckCase{"each_rejected_token_of_a_line_gets_its_own_reason",
                  {"X1.5 Z2,5 F7 #+G12"},
                  {{kError, R::DecimalSeparator, 0, 2, 1, ".", ""},
                   {kError, R::DecimalSeparator, 0, 7, 1, ",", ""},
                   {kError, R::NotAFlag, 0, 14, 1, "+", ">"}}},
        CheckCase{"only_the_rightmost_bad_character_of_a_token_is_read",
                  {"N1 A.B5"},
                  {{kError, R::CharacterNotAllowed, 0, 5, 1, "B", ""}}},
        CheckCase{"frame_number_not_an_integer_and_the_check_goes_on",
                  {"N1A X5", "N10X2000 Z1", "N-5 X1.5"},
                  {{kError, R::FrameNumberNotInteger, 0, 0, 3, "N1A", ""},
                   {kError, R::FrameNumberNotInteger, 1, 0, 8, "N10X2000", "N10 X2000"},
                   {kError, R::FrameNumberNotInteger, 2, 0, 3, "N-5", ""},
                   {kError, R::DecimalSeparator, 2, 6, 1, ".", ""}}},
        CheckCase{"frame_number_past_the_zone",
                  {"N999 M30", " N1000 X1 Z2", "n5000"},
                  {{kError, R::FramePastZoneEnd, 1, 1, 5, "N1000", ""},
                   {kError, R::FramePastZoneEnd, 2, 0, 5, "n5000", ""}}},
        CheckCase{"frames_running_past_the_zone_are_marked_once_a_line",
                  {"N998 X1 Z2 F3  G4 (конец)", "M30"},
                  {{kError, R::FramePastZoneEnd, 0, 11, 6, "F3  G4", ""},
                   {kError, R::FramePastZoneEnd, 1, 0, 3, "M30", ""}}},
        CheckCase{"empty_frame_before_a_comment_past_the_zone",
                  {"N999 M30 (конец)"},
                  {{kError, R::FramePastZoneEnd, 0, 9, 1, "", ""}}},
        CheckCase{"seventh_bcd_digit_marks_the_letter_and_its_number",
                  {"N3 G1234567 t1000000*", "G5X1234567", "M0000003 S123456"},
                  {{kError, R::TooManyBcdDigits, 0, 3, 8, "G1234567", ""},
                   {kError, R::TooManyBcdDigits, 0, 12, 9, "t1000000*", ""},
                   {kError, R::WordsRunTogether, 1, 0, 10, "G5X1234567", "G5 X1234567"}}},
        CheckCase{"missing_space_before_a_word_is_told_not_the_digit_count",
                  {"N15 G77X3100 z-11000", "g1x5"},
                  {{kError, R::WordsRunTogether, 0, 4, 8, "G77X3100", "G77 X3100"},
                   {kWarning, R::WordsRunTogether, 1, 0, 4, "g1x5", "g1 x5"}}},
        CheckCase{"latin_o_for_zero",
                  {"X1O0 Z-5o"},
                  {{kError, R::LatinOForZero, 0, 2, 1, "O", "0"},
                   {kError, R::LatinOForZero, 0, 8, 1, "o", "0"}}},
        CheckCase{"cyrillic_look_alikes_upper_and_lower_case",
                  {"Х100 М3 Т1 Р5 X1О0", "х1 м2 т3 р4 X1о"},
                  {{kError, R::CyrillicLookAlike, 0, 0, 1, "Х", "X"},
                   {kError, R::CyrillicLookAlike, 0, 5, 1, "М", "M"},
                   {kError, R::CyrillicLookAlike, 0, 8, 1, "Т", "T"},
                   {kError, R::CyrillicLookAlike, 0, 11, 1, "Р", "P"},
                   {kError, R::CyrillicLookAlike, 0, 16, 1, "О", "0"},
                   {kError, R::CyrillicLookAlike, 1, 0, 1, "х", "X"},
                   {kError, R::CyrillicLookAlike, 1, 3, 1, "м", "M"},
                   {kError, R::CyrillicLookAlike, 1, 6, 1, "т", "T"},
                   {kError, R::CyrillicLookAlike, 1, 9, 1, "р", "P"},
                   {kError, R::CyrillicLookAlike, 1, 14, 1, "о", "0"}}},
        CheckCase{"other_cyrillic_letters_are_just_not_allowed",
                  {"X1Ж"},
                  {{kError, R::CharacterNotAllowed, 0, 2, 1, "Ж", ""}}},
        CheckCase{"tab_and_no_break_space_between_words",
                  {"N1\tX5", "Z1\u00A0F2"},
                  {{kError, R::TabOrNoBreakSpace, 0, 2, 1, "\t", " "},
                   {kError, R::TabOrNoBreakSpace, 1, 2, 1, "\u00A0", " "}}},
        CheckCase{"en_and_em_dash_for_minus",
                  {"X–5 Z—7"},
                  {{kError, R::DashForMinus, 0, 1, 1, "–", "-"},
                   {kError, R::DashForMinus, 0, 5, 1, "—", "-"}}},
        CheckCase{"signs_taken_for_flags",
                  {"~X1 @Z2 X+45 'X5 !F1"},
                  {{kError, R::NotAFlag, 0, 0, 1, "~", "#"},
                   {kError, R::NotAFlag, 0, 4, 1, "@", ""},
                   {kError, R::NotAFlag, 0, 9, 1, "+", ""},
                   {kError, R::NotAFlag, 0, 13, 1, "'", "\""},
                   {kError, R::NotAFlag, 0, 17, 1, "!", ""}}},
        CheckCase{"several_errors_on_a_line_come_in_column_order",
                  {"X1 Z2 N1 F–3"},
                  {{kError, R::CharacterNotAllowed, 0, 6, 1, "N", ""},
                   {kError, R::DashForMinus, 0, 10, 1, "–", "-"}}}));

// Traced for the first case: X and 2000 take frames 1 and 2, so N2 lands on 3; its #, x and -50
// fill 3 to 5, and the comment after the space gets an empty frame 6. A % or ^ inside a line makes
// the parser skip the line, which is worth a warning when frames are lost with it, but not for a %
// header, a lone ^ or a line that is only a comment. An X followed by Z2000 may be a deliberate X0
// and stays without a warning.
INSTANTIATE_TEST_SUITE_P(
    Warnings, CheckCases,
    testing::Values(CheckCase{"letter_standing_alone_before_its_number",
                              {"N1 X 2000", "N2   # x  -50 (резец)", "G* 1"},
                              {{kWarning, R::LetterStandsAlone, 0, 3, 6, "X 2000", "X2000"},
                               {kWarning, R::FrameNumberTaken, 1, 0, 2, "N2", "", 3},
                               {kWarning, R::FlagStandsAlone, 1, 5, 1, "#", ""},
                               {kWarning, R::LetterStandsAlone, 1, 7, 6, "x  -50", "x-50"},
                               {kWarning, R::SpaceBeforeComment, 1, 13, 1, " ", "-50(", 6},
                               {kWarning, R::LetterStandsAlone, 2, 0, 4, "G* 1", "G*1"}}},
                    CheckCase{"letter_before_another_frame_is_no_warning",
                              {"N1 X Z2000 # X5"},
                              {{kWarning, R::FlagStandsAlone, 0, 11, 1, "#", "#X5"}}},
                    CheckCase{"frame_number_standing_alone",
                              {" N 10 X2000", "n  7", "N X5"},
                              {{kWarning, R::FrameNumberStandsAlone, 0, 1, 4, "N 10", "N10"},
                               {kWarning, R::FrameNumberStandsAlone, 1, 0, 4, "n  7", "n7"}}},
                    CheckCase{"sign_in_a_comment_drops_the_line",
                              {"N1 X100 (50% подачи)", "  Z5 ^", "%0", "(100%)", "^", "%???? X1.5"},
                              {{kWarning, R::LineSkippedBySign, 0, 11, 1, "%", ""},
                               {kWarning, R::LineSkippedBySign, 1, 5, 1, "^", ""}}},
                    CheckCase{"cp1251_comment_with_letters_that_could_be_utf8_is_no_warning",
                              {"N1 X1(ЕЁ)", "N2 X2(Позиция - 6)", "N3 T1(Т№1)", "N4 T2(ТР №2)"},
                              {}}));

// Bytes of UTF-8 text, as a file saved by another editor holds them.
INSTANTIATE_TEST_SUITE_P(
    Utf8, CheckCases,
    testing::Values(
        CheckCase{"byte_order_mark_on_a_skipped_header_line",
                  {"\xEF\xBB\xBF%1236", "N1 X1"},
                  {{kWarning, R::ByteOrderMark, 0, 0, 3, "\xEF\xBB\xBF", ""}},
                  true},
        CheckCase{"byte_order_mark_before_frames_is_the_one_error",
                  {"\xEF\xBB\xBFN1 X1", "X2"},
                  {{kError, R::ByteOrderMark, 0, 0, 3, "\xEF\xBB\xBF", ""}},
                  true},
        CheckCase{"byte_order_mark_and_another_error_in_the_first_token",
                  {"\xEF\xBB\xBFX1.5"},
                  {{kError, R::ByteOrderMark, 0, 0, 3, "\xEF\xBB\xBF", ""},
                   {kError, R::DecimalSeparator, 0, 5, 1, ".", ""}},
                  true},
        CheckCase{
            "utf8_comment",
            {"N1 X1 (\xD0\xA0\xD0\xB5\xD0\xB7\xD0\xB5\xD1\x86)  ", "(\xD0\xBF\xD1\x80\xD0\xB8)"},
            {{kWarning, R::SpaceBeforeComment, 0, 5, 1, " ", "X1(", 2},
             {kWarning, R::Utf8Comment, 0, 6, 12, "(\xD0\xA0\xD0\xB5\xD0\xB7\xD0\xB5\xD1\x86)", ""},
             {kWarning, R::Utf8Comment, 1, 0, 8, "(\xD0\xBF\xD1\x80\xD0\xB8)", ""}},
            true},
        CheckCase{"utf8_letters_dash_and_space_in_frames_mark_whole_characters",
                  // Cyrillic Х, an en dash and a no-break space, each in UTF-8.
                  {"N1 \xD0\xA5"
                   "100",
                   "X\xE2\x80\x93"
                   "5",
                   "Z1\xC2\xA0"
                   "F2"},
                  {{kError, R::Utf8Text, 0, 3, 2, "\xD0\xA5", "\xD5"},
                   {kError, R::Utf8Text, 1, 1, 3, "\xE2\x80\x93", "\x96"},
                   {kError, R::Utf8Text, 2, 2, 2, "\xC2\xA0", "\xA0"}},
                  true},
        CheckCase{"cp1251_pair_that_decodes_to_an_unlikely_character_is_not_utf8",
                  // Cyrillic Х then an en dash in Windows-1251: bytes D5 96, which UTF-8 reads
                  // as an Armenian letter.
                  {"\xD5\x96"
                   "5"},
                  {{kError, R::DashForMinus, 0, 1, 1, "\x96", "-"}},
                  true}));

TEST(DiagnosticMessage, SaysTheReasonWithSubjectAndHint) {
    struct Case {
        ProgramDiagnostic diagnostic;
        const char* message;  // UTF-8
    };
    // Severity and position are the same in every case, also for reasons that are warnings
    // elsewhere, since the expected sentences depend on reason, subject and hint alone. Both texts
    // are converted, as diagnostics carry Windows-1251.
    const auto d = [](R reason, std::string subject, std::string hint) {
        return ProgramDiagnostic{kError, reason, 0, 0, 1, inCodePage(subject), inCodePage(hint)};
    };
    // One reason can have several wordings. A byte that cannot be shown is given as 0x0B, a
    // look-alike of 0 is called a digit, and a subject starting with N is told as a frame number
    // where F3 G4 is told as frames. In the Utf8Text case the two letters of the subject become
    // the bytes D0 A5 in Windows-1251, which read as UTF-8 are the Cyrillic letter in the message.
    const Case cases[] = {
        {d(R::CharacterNotAllowed, "Ж", ""), "\"Ж\" is not allowed in a frame"},
        {d(R::CharacterNotAllowed, "\x0B", ""), "byte 0x0B is not allowed in a frame"},
        {d(R::FrameNumberNotInteger, "N10X5", "N10 X5"),
         "frame number \"N10X5\" is not an integer; \"N10 X5\" is likely meant"},
        {d(R::FramePastZoneEnd, "N1000", ""),
         "frame number \"N1000\" is past frame 999, the last of the zone"},
        {d(R::FramePastZoneEnd, "F3 G4", ""),
         "frames \"F3 G4\" run past frame 999, the last of the zone, and are lost"},
        {d(R::TooManyBcdDigits, "G1234567", ""),
         "\"G1234567\": a G, M, S or T number holds at most six digits"},
        {d(R::CyrillicLookAlike, "Х", "X"), "Cyrillic \"Х\" where Latin \"X\" is meant"},
        {d(R::CyrillicLookAlike, "О", "0"), "Cyrillic \"О\" where the digit \"0\" is meant"},
        {d(R::DashForMinus, "–", "-"), "a dash \"–\" where the minus \"-\" is meant"},
        {d(R::Utf8Text, "РҐ", "Х"),
         "UTF-8 text (\"Х\" in UTF-8): program text files are "
         "Windows-1251"},
        {d(R::LetterStandsAlone, "X 2000", "X2000"),
         "\"X 2000\": the letter stands apart from its number, so it gets 0 and the number is a "
         "frame of its own; write \"X2000\""},
        {d(R::FrameNumberStandsAlone, "N 10", "N10"),
         "\"N 10\": N stands apart from its number, so the frame number is lost; write \"N10\""},
    };
    for (const Case& c : cases) {
        // The message comes in Windows-1251 and is converted back, so a character lost on either
        // way would show here.
        EXPECT_EQ(cp1251::toUtf8(diagnosticMessage(c.diagnostic)), c.message);
    }
}

// The list is kept by hand. A reason added to the enumeration is tested here once it is added to
// the array as well.
TEST(DiagnosticMessage, EveryReasonHasItsOwnSentence) {
    const R reasons[] = {R::CharacterNotAllowed,
                         R::FrameNumberNotInteger,
                         R::FramePastZoneEnd,
                         R::TooManyBcdDigits,
                         R::CyrillicLookAlike,
                         R::TabOrNoBreakSpace,
                         R::DashForMinus,
                         R::DecimalSeparator,
                         R::NotAFlag,
                         R::Utf8Text,
                         R::LetterStandsAlone,
                         R::FrameNumberStandsAlone,
                         R::LineSkippedBySign,
                         R::ByteOrderMark,
                         R::Utf8Comment,
                         R::LatinOForZero,
                         R::SpaceBeforeComment,
                         R::TextAfterComment,
                         R::FrameNumberTaken,
                         R::StarStandsAlone,
                         R::FlagStandsAlone,
                         R::DigitsWithoutLetter,
                         R::ValueOutOfRange,
                         R::WordsRunTogether,
                         R::SentenceViewInexact};
    std::vector<std::string> messages;
    for (R reason : reasons) {
        // All reasons get the same subject and hint, so two messages can differ only through the
        // sentence of the reason itself.
        const std::string message = diagnosticMessage({kError, reason, 0, 0, 1, "\t", "-"});
        // A message has to stay on one line.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // Counted before the message is added, otherwise it would find itself. With the message
        // streamed out, a failure shows which sentence occurs twice.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), message), 0) << message;
        messages.push_back(message);
        EXPECT_FALSE(reasonName(reason).empty());
    }
}

// Errors do not enter the counts: X1.5 is reported as an error and appears in no entry.
TEST(WarningCounts, CountEachReasonInTheOrderFirstSeen) {
    const std::vector<ProgramDiagnostic> found =
        checkProgramText({"N0 T1 (A)", "N1 S800", "X1.5", "N2 T1S800", "N3 G1 X 5"});
    const std::vector<WarningCount> counts = countWarnings(found);
    // Ordered by first appearance, not by count: the space on the first line comes before the
    // frame number on the second, although the latter occurs three times.
    const std::vector<WarningCount> expected = {{R::SpaceBeforeComment, 1},
                                                {R::FrameNumberTaken, 3},
                                                {R::WordsRunTogether, 1},
                                                {R::LetterStandsAlone, 1}};
    EXPECT_EQ(counts, expected);
    // The sum of the counts, 1 + 3 + 1 + 1, not the number of different reasons, which is 4.
    EXPECT_EQ(warningTotal(counts), 6u);
}

}  // namespace
}  // namespace zmu
