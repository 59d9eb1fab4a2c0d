// SPDX-License-Identifier: GPL-3.0-or-later
// The reasons of program text diagnostics in English, for the command-line tool.
#include <cstdio>
#include <string>
#include <string_view>

#include "codec/program_diagnostics.h"

namespace zmu {

namespace {

// The most of a subject a message quotes: a whole line of a megabyte would bury the reason.
constexpr std::size_t kLongestQuote = 40;

// The subject as the message shows it: in quotes, or as a byte value where it is a control byte;
// a long one cut, with "..." after the quote.
std::string quoted(std::string_view text) {
    // The cast matters where char is signed: a Cyrillic byte such as 0xD5 would be negative there,
    // compare below 0x20 and be shown as a control byte.
    if (text.size() == 1 && static_cast<unsigned char>(text.front()) < 0x20) {
        // "byte 0x09" takes nine characters and a terminating zero, so 16 bytes hold any byte
        // value.
        char byte[16];
        std::snprintf(byte, sizeof byte, "byte 0x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(text.front())));
        return byte;
    }
    // The limit counts bytes: a subject of 40 is quoted whole, one of 41 loses its last byte. The
    // dots stand outside the closing quote, so they do not read as part of the program text.
    if (text.size() > kLongestQuote) {
        return "\"" + std::string(text.substr(0, kLongestQuote)) + "\"...";
    }
    return "\"" + std::string(text) + "\"";
}

// A frame number past the zone, as opposed to frames that run past it.
bool isFrameNumber(std::string_view subject) {
    // At least one character must follow the letter, so a lone "N" is not a frame number, and
    // neither is an empty subject; the size test also keeps front() off an empty view.
    if (subject.size() < 2 || (subject.front() != 'N' && subject.front() != 'n')) {
        return false;
    }
    // Nothing but digits may follow: "N1000" passes, while "N1000 X5" fails at the space and is
    // told as frames that run past the zone.
    return subject.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

// Whatever is not a tab is called a non-breaking space, which holds because slipOf gives this
// reason for those two bytes alone.
std::string tabOrNoBreakSpace(std::string_view subject) {
    return std::string(subject == "\t" ? "a tab" : "a non-breaking space") +
           " between words: only spaces part frames, and this one is read as part of a frame";
}

// The list of flags is given in each case; what is added depends on the slip. "~" arrives with the
// hint "#", while "@" has no hint and gets the list alone.
std::string notAFlag(const ProgramDiagnostic& d) {
    std::string message = quoted(d.subject) + " is not an NC-31 flag: the flags are # \" > <";
    // "+" is told apart before the hint is looked at, since its hint is ">" or, when a digit
    // follows it, empty. One sentence covers both, so "X+45" and a "+" meant as a chamfer read the
    // same.
    if (d.subject == "+") {
        message += "; \">\" marks a +45 degree chamfer, and a number needs no \"+\"";
    } else if (!d.hint.empty()) {
        message += "; " + quoted(d.hint) + " is likely meant";
    }
    return message;
}

// The hint is the same character in Windows-1251, and it is empty when the code page lacks that
// character; the brackets are then left out.
std::string utf8Text(const ProgramDiagnostic& d) {
    std::string message = "UTF-8 text";
    if (!d.hint.empty()) {
        message += " (" + quoted(d.hint) + " in UTF-8)";
    }
    return message + ": program text files are Windows-1251";
}

}  // namespace

// Which fields must be filled depends on the reason: most cases quote the subject, several the
// hint, and SpaceBeforeComment, FrameNumberTaken and SentenceViewInexact also print the frame.
// Subject and hint go in as they stand, so the message holds Windows-1251 bytes, not UTF-8. The
// switch has no default, which lets a compiler warn when a new reason has no case here.
std::string diagnosticMessage(const ProgramDiagnostic& d) {
    switch (d.reason) {
        case DiagnosticReason::CharacterNotAllowed:
            return quoted(d.subject) + " is not allowed in a frame";
        // A hint exists where just the space after the number is missing: "N10X2000" comes with
        // "N10 X2000". Other bad numbers get the bare statement.
        case DiagnosticReason::FrameNumberNotInteger:
            return "frame number " + quoted(d.subject) + " is not an integer" +
                   (d.hint.empty() ? "" : "; " + quoted(d.hint) + " is likely meant");
        // One reason covers three situations, told apart by the subject: a frame number that is
        // itself too high, an empty frame with no text to quote, and words whose frames no longer
        // fit.
        case DiagnosticReason::FramePastZoneEnd:
            if (isFrameNumber(d.subject)) {
                return "frame number " + quoted(d.subject) +
                       " is past frame 999, the last of the zone";
            }
            if (d.subject.empty()) {
                return "the space before the comment makes an empty frame, and it runs past "
                       "frame 999, the last of the zone";
            }
            return "frames " + quoted(d.subject) +
                   " run past frame 999, the last of the zone, and are lost";
        case DiagnosticReason::TooManyBcdDigits:
            return quoted(d.subject) + ": a G, M, S or T number holds at most six digits";
        // The hint "0" is the one look-alike that stands for a digit; the others in the slip table
        // are Latin letters, so they need the other wording.
        case DiagnosticReason::CyrillicLookAlike:
            return "Cyrillic " + quoted(d.subject) + " where " +
                   (d.hint == "0" ? "the digit \"0\"" : "Latin " + quoted(d.hint)) + " is meant";
        case DiagnosticReason::TabOrNoBreakSpace:
            return tabOrNoBreakSpace(d.subject);
        case DiagnosticReason::DashForMinus:
            return "a dash " + quoted(d.subject) + " where the minus \"-\" is meant";
        case DiagnosticReason::DecimalSeparator:
            return quoted(d.subject) +
                   " in a number: NC-31 numbers are whole units of the machine's length unit, "
                   "X20.00 is written X2000";
        case DiagnosticReason::NotAFlag:
            return notAFlag(d);
        case DiagnosticReason::Utf8Text:
            return utf8Text(d);
        // The subject spans both parts and the hint joins them: "X 20" is quoted whole and "X20"
        // is offered.
        case DiagnosticReason::LetterStandsAlone:
            return quoted(d.subject) +
                   ": the letter stands apart from its number, so it gets 0 and the number is a "
                   "frame of its own; write " +
                   quoted(d.hint);
        case DiagnosticReason::FrameNumberStandsAlone:
            return quoted(d.subject) +
                   ": N stands apart from its number, so the frame number is "
                   "lost; write " +
                   quoted(d.hint);
        case DiagnosticReason::LineSkippedBySign:
            return quoted(d.subject) +
                   " in the line, a comment included, makes the whole line skipped: its frames "
                   "are lost";
        case DiagnosticReason::ByteOrderMark:
            return "a UTF-8 byte-order mark at the start of the text: program text files are "
                   "Windows-1251";
        case DiagnosticReason::Utf8Comment:
            return "a comment in UTF-8: it reads as other letters in Windows-1251";
        case DiagnosticReason::LatinOForZero:
            return "the letter " + quoted(d.subject) + " where the digit \"0\" is meant";
        // The dots are added before quoting, so they land inside the quotes and stand for the rest
        // of the line, unlike the dots after a quote that was cut.
        case DiagnosticReason::SpaceBeforeComment:
            return "a space before \"(\" adds an empty frame " + std::to_string(d.frame) +
                   "; write " + quoted(d.hint + "...") + " to keep the frame numbers";
        case DiagnosticReason::TextAfterComment:
            return "text after \")\" is part of the comment: " + quoted(d.subject) +
                   " writes no frame";
        case DiagnosticReason::FrameNumberTaken:
            return quoted(d.subject) + " is a frame already written: this line's frames go to " +
                   "frame " + std::to_string(d.frame) +
                   " and on; N numbers frames, not lines, and never goes back";
        // The hint is empty when no frame word stands before the star on its line, as there is
        // nothing to join it to. The brackets are needed because + binds tighter than ?:.
        case DiagnosticReason::StarStandsAlone:
            return "\"*\" standing apart is an empty frame of its own" +
                   (d.hint.empty() ? std::string() : "; write " + quoted(d.hint));
        case DiagnosticReason::FlagStandsAlone:
            return quoted(d.subject) + " standing apart is an unreadable frame of its own" +
                   (d.hint.empty() ? std::string() : "; write " + quoted(d.hint));
        // A joined form is offered only where it is plain: "X1 000" brings the hint "X1000", while
        // a number with no digits before it is just reported as lost.
        case DiagnosticReason::DigitsWithoutLetter:
            return quoted(d.subject) + " has no address letter: its digits are lost" +
                   (d.hint.empty() ? std::string() : "; write " + quoted(d.hint));
        // Here the hint is no proposal but the word as the frame holds it, so the operator sees
        // what the value turned into.
        case DiagnosticReason::ValueOutOfRange:
            return quoted(d.subject) +
                   ": values beyond -8388608..8388607 do not fit a frame; stored as " +
                   quoted(d.hint);
        case DiagnosticReason::WordsRunTogether:
            return quoted(d.subject) + " is one frame: put a space between words, " +
                   quoted(d.hint);
        // The escapes are Windows-1251 bytes, the same encoding as the quoted subjects; typing the
        // letters into a UTF-8 source file would mix two encodings in one message.
        case DiagnosticReason::SentenceViewInexact:
            return "this text was read in the sentence view, which cannot show frame " +
                   std::to_string(d.frame) +
                   " and others exactly: writing it back changes them; read the zone with "
                   "\"ALL kadr\" (\"\xC2\xF1\xE5 \xEA\xE0\xE4\xF0\xFB\") checked to edit it";
    }
    // Reached only by a value that matches no case, such as a number cast to the enumeration.
    return "unknown reason";
}

}  // namespace zmu
