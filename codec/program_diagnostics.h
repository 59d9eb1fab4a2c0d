// SPDX-License-Identifier: GPL-3.0-or-later
// Where a program text goes wrong, and why: the positions and reasons behind the parser's error
// lines, and warnings for text that parses but surely not as the operator meant it.
//
// Checking never changes what the parser makes of a text: it reports on the same reading.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zmu {

enum class DiagnosticSeverity {
    Error,    // the parser reports the line ("%???? ...") or stops on it
    Warning,  // the line parses, but into something else than it seems to say
};

enum class DiagnosticReason {
    // Errors.
    CharacterNotAllowed,    // subject: the character
    FrameNumberNotInteger,  // subject: the frame number token ("N1A")
    FramePastZoneEnd,       // a frame number beyond frame 999 (subject: the token), or frames
                            // that run past it (subject: from the first lost frame to the last)
    TooManyBcdDigits,       // a G, M, S or T number of more than six digits; subject: the letter
                            // and the rest of its token ("G1234567")

    // Why a character is not allowed, where it is a likely slip; these are errors too.
    CyrillicLookAlike,  // subject: the Cyrillic letter; hint: the Latin letter or digit meant
    TabOrNoBreakSpace,  // a tab or a non-breaking space between words
    DashForMinus,       // an en or em dash standing for "-"
    DecimalSeparator,   // "." or "," in a number: NC-31 numbers are whole units
    NotAFlag,           // "~", "@", "+" and the like: the flags are # " > <
    Utf8Text,           // bytes of UTF-8 text read as Windows-1251; subject: the bytes of the
                        // character, hint: that character in Windows-1251 where it has one
    LatinOForZero,      // the letter O where the digit 0 is meant; hint "0"

    // Warnings.
    LetterStandsAlone,       // "X 2000": X gets 0 and 2000 is a frame of its own; hint "X2000"
    FrameNumberStandsAlone,  // "N 10 X2000": the frame number is lost; subject "N 10", hint "N10"
    LineSkippedBySign,       // "%" or "^" in a comment (or after frames) drops the whole line
    ByteOrderMark,           // the text starts with a UTF-8 byte-order mark
    Utf8Comment,             // a comment in UTF-8: it reads as other letters
    SpaceBeforeComment,      // "T1 (...)": the space makes an empty frame (frame: its index);
                             // subject: the spaces, hint "T1("
    TextAfterComment,        // "T1(...) S800": everything after "(" is comment; subject: the
                             // words after ")" from the first that looks like a frame
    FrameNumberTaken,        // a frame number at or below frames already written: the line's
                             // frames follow on at the next free frame (frame: its index)
    StarStandsAlone,         // "G77 * X3100": the "*" is an empty frame; hint "G77*"
    FlagStandsAlone,         // "# X2000": the flag is an unreadable frame; hint "#X2000"
    DigitsWithoutLetter,     // "X31 00", "N5 3100": digits with no letter are lost; hint
                             // "X3100" where the digits surely belong to the word before
    ValueOutOfRange,         // "X8388608": past the 24-bit value; hint: what the frame stores

    // Both: an error where the joined words make the parser reject the token ("G77X3100"), a
    // warning where they make one other frame ("T1S800" is a P frame). Hint: the words spaced.
    WordsRunTogether,

    // The sentence view of a zone read cannot show all of its frames exactly (frame: the first
    // one that a write of the text would change); it is said on the read's own "%" line.
    SentenceViewInexact,
};

struct ProgramDiagnostic {
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    DiagnosticReason reason = DiagnosticReason::CharacterNotAllowed;
    std::size_t line = 0;    // index of the text line, from 0
    std::size_t column = 0;  // byte index in the line as given (before trimming), from 0
    std::size_t length = 1;  // bytes marked, at least 1
    std::string subject;     // the text the reason is about (Windows-1251 bytes)
    std::string hint;        // the text meant instead, where there is a likely one
    long frame = -1;         // the frame the reason is about, where it names one
    friend bool operator==(const ProgramDiagnostic&, const ProgramDiagnostic&) = default;
};

// Every error and warning of the text's lines (Windows-1251 bytes, no line ends), ordered by line
// and column. A frame number that is not an integer does not end the check: it is reported and
// the rest of the text is checked as if that line had no frame number.
std::vector<ProgramDiagnostic> checkProgramText(const std::vector<std::string>& lines);

// The reason in English, for the command-line tool: one short sentence, no line end. It quotes the
// subject and hint, so like them it is Windows-1251 bytes.
std::string diagnosticMessage(const ProgramDiagnostic& diagnostic);

// How many warnings of each reason the diagnostics hold, in the order of their first
// appearance: what a write asks about before it writes text that has warnings.
struct WarningCount {
    DiagnosticReason reason;
    std::size_t count;
    friend bool operator==(const WarningCount&, const WarningCount&) = default;
};
std::vector<WarningCount> countWarnings(const std::vector<ProgramDiagnostic>& diagnostics);
std::size_t warningTotal(const std::vector<WarningCount>& counts);

// A short name of the reason in English ("words run together"), for a count of warnings.
std::string_view reasonName(DiagnosticReason reason);

// The warnings counted in one line: "3 warnings (frame number already passed: 2, words run
// together: 1)".
std::string warningSummary(const std::vector<WarningCount>& counts);

}  // namespace zmu
