// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/diagnostic_slips.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "codec/cp1251.h"
#include "codec/diagnostic_utf8.h"
#include "codec/program_line.h"
#include "codec/word_shapes.h"

namespace zmu {

namespace {

struct LookAlike {
    unsigned char upper;
    unsigned char lower;
    const char* meant;
};

// Windows-1251 bytes of the Cyrillic letters that look like an address letter or a digit.
constexpr LookAlike kLookAlikes[] = {
    {0xD5, 0xF5, "X"},  // Х х
    {0xCC, 0xEC, "M"},  // М м
    {0xD2, 0xF2, "T"},  // Т т
    {0xD0, 0xF0, "P"},  // Р р
    {0xCE, 0xEE, "0"},  // О о
};

struct Slip {
    DiagnosticReason reason = DiagnosticReason::CharacterNotAllowed;
    std::string hint;
};

Slip slipOf(unsigned char byte) {
    for (const LookAlike& l : kLookAlikes) {
        if (byte == l.upper || byte == l.lower) {
            return {DiagnosticReason::CyrillicLookAlike, l.meant};
        }
    }
    switch (byte) {
        case '\t':
        case 0xA0:  // no-break space
            return {DiagnosticReason::TabOrNoBreakSpace, " "};
        case 0x96:  // en dash
        case 0x97:  // em dash
            return {DiagnosticReason::DashForMinus, "-"};
        case '.':
        case ',':
            return {DiagnosticReason::DecimalSeparator, ""};
        case '+':
            return {DiagnosticReason::NotAFlag, ">"};
        case '\'':
            return {DiagnosticReason::NotAFlag, "\""};
        case 'O':
        case 'o':
            return {DiagnosticReason::LatinOForZero, "0"};
        case '~':  // beside "#" on some keyboards
            return {DiagnosticReason::NotAFlag, "#"};
        case '@':
        case '!':
        case '$':
        case '&':
        case '`':
            return {DiagnosticReason::NotAFlag, ""};
        default:
            return {};
    }
}

void explainCharacter(std::string_view line, bool utf8Text, ProgramDiagnostic& diagnostic) {
    if (utf8Text) {
        const diagnostic_utf8::Sequence sequence =
            diagnostic_utf8::sequenceHolding(line, diagnostic.column);
        if (sequence.length != 0) {
            diagnostic.reason = DiagnosticReason::Utf8Text;
            diagnostic.column = sequence.start;
            diagnostic.length = sequence.length;
            diagnostic.subject.assign(line.substr(sequence.start, sequence.length));
            diagnostic.hint = diagnostic_utf8::inCodePage(sequence, line);
            return;
        }
    }
    Slip slip = slipOf(static_cast<unsigned char>(line[diagnostic.column]));
    // "X+45" is a sign before a number, not a chamfer taken for a flag.
    const std::size_t next = diagnostic.column + 1;
    if (line[diagnostic.column] == '+' && next < line.size() && line[next] >= '0' &&
        line[next] <= '9') {
        slip.hint.clear();
    }
    diagnostic.reason = slip.reason;
    diagnostic.hint = std::move(slip.hint);
}

// The parser reads the mark's bytes as the start of the line's first token and rejects them, or
// the "N" of a frame number that they keep from standing first.
bool causedByByteOrderMark(std::string_view line, const ProgramDiagnostic& diagnostic) {
    const std::size_t markEnd = diagnostic_utf8::kByteOrderMark.size();
    if (diagnostic.reason != DiagnosticReason::CharacterNotAllowed) {
        return false;
    }
    return diagnostic.column < markEnd ||
           (diagnostic.column == markEnd && cp1251::toUpper(line[markEnd]) == 'N');
}

// "N10X2000": the space after the frame number is missing; the hint puts it in.
std::string spacedFrameNumber(std::string_view token) {
    const std::size_t digitsEnd = token.find_first_not_of("0123456789", 1);
    if (digitsEnd == 1 || digitsEnd == std::string_view::npos) {
        return {};
    }
    const char next = cp1251::toUpper(token[digitsEnd]);
    if (std::string_view("XUZWPFGMST#\"<>").find(next) == std::string_view::npos) {
        return {};
    }
    return std::string(token.substr(0, digitsEnd)) + " " + std::string(token.substr(digitsEnd));
}

// A frame number spoilt by a likely slip ("N1<tab>X5", "N1О" with a Cyrillic О) is better told by
// the slip, at its character.
void explainFrameNumber(std::string_view line, bool utf8Text, ProgramDiagnostic& diagnostic) {
    const std::size_t bad = diagnostic.subject.find_first_not_of("0123456789", 1);
    if (bad != std::string::npos) {
        ProgramDiagnostic slip = diagnostic;
        slip.reason = DiagnosticReason::CharacterNotAllowed;
        slip.column = diagnostic.column + bad;
        slip.length = 1;
        slip.subject = diagnostic.subject.substr(bad, 1);
        explainCharacter(line, utf8Text, slip);
        if (slip.reason != DiagnosticReason::CharacterNotAllowed) {
            diagnostic = std::move(slip);
            return;
        }
    }
    diagnostic.hint = spacedFrameNumber(diagnostic.subject);
}

// "G77X3100": the G number takes the X word's digits too; the space between them is missing.
void explainRunTogether(ProgramDiagnostic& diagnostic) {
    std::string spaced = word_shapes::spacedWords(diagnostic.subject);
    if (spaced.size() != diagnostic.subject.size()) {
        diagnostic.reason = DiagnosticReason::WordsRunTogether;
        diagnostic.hint = std::move(spaced);
    }
}

}  // namespace

void explainRejections(const std::vector<std::string>& lines, bool utf8Text,
                       std::vector<ProgramDiagnostic>& diagnostics) {
    const bool markParsed = !lines.empty() &&
                            lines.front().starts_with(diagnostic_utf8::kByteOrderMark) &&
                            !program_line::isSkipped(lines.front());
    if (markParsed) {
        std::erase_if(diagnostics, [&](const ProgramDiagnostic& d) {
            return d.line == 0 && causedByByteOrderMark(lines.front(), d);
        });
        ProgramDiagnostic mark;
        mark.severity = DiagnosticSeverity::Error;
        mark.reason = DiagnosticReason::ByteOrderMark;
        mark.line = 0;
        mark.column = 0;
        mark.length = diagnostic_utf8::kByteOrderMark.size();
        mark.subject.assign(diagnostic_utf8::kByteOrderMark);
        diagnostics.push_back(std::move(mark));
    }
    for (ProgramDiagnostic& d : diagnostics) {
        if (d.reason == DiagnosticReason::CharacterNotAllowed) {
            explainCharacter(lines[d.line], utf8Text, d);
        } else if (d.reason == DiagnosticReason::FrameNumberNotInteger) {
            explainFrameNumber(lines[d.line], utf8Text, d);
        } else if (d.reason == DiagnosticReason::TooManyBcdDigits) {
            explainRunTogether(d);
        }
    }
}

}  // namespace zmu
