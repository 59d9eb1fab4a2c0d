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

    // Warnings.
    LetterStandsAlone,       // "X 2000": X gets 0 and 2000 is a frame of its own; hint "X2000"
    FrameNumberStandsAlone,  // "N 10 X2000": the frame number is lost; subject "N 10", hint "N10"
    LineSkippedBySign,       // "%" or "^" in a comment (or after frames) drops the whole line
    ByteOrderMark,           // the text starts with a UTF-8 byte-order mark
    Utf8Comment,             // a comment in UTF-8: it reads as other letters
};

struct ProgramDiagnostic {
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    DiagnosticReason reason = DiagnosticReason::CharacterNotAllowed;
    std::size_t line = 0;    // index of the text line, from 0
    std::size_t column = 0;  // byte index in the line as given (before trimming), from 0
    std::size_t length = 1;  // bytes marked, at least 1
    std::string subject;     // the text the reason is about (Windows-1251 bytes)
    std::string hint;        // the text meant instead, where there is a likely one
    friend bool operator==(const ProgramDiagnostic&, const ProgramDiagnostic&) = default;
};

// Every error and warning of the text's lines (Windows-1251 bytes, no line ends), ordered by line
// and column. A frame number that is not an integer does not end the check: it is reported and
// the rest of the text is checked as if that line had no frame number.
std::vector<ProgramDiagnostic> checkProgramText(const std::vector<std::string>& lines);

// The reason in English, for the command-line tool: one short sentence, no line end. It quotes the
// subject and hint, so like them it is Windows-1251 bytes.
std::string diagnosticMessage(const ProgramDiagnostic& diagnostic);

}  // namespace zmu
