// SPDX-License-Identifier: GPL-3.0-or-later
// What a write asks about before it writes text that has warnings: how many, of what kind.
#include <algorithm>
#include <numeric>

#include "codec/counted_noun.h"
#include "codec/program_diagnostics.h"

namespace zmu {

// Gathers the warnings by reason, in the order in which each reason first turns up, and leaves
// errors out. The resulting list feeds warningTotal and warningSummary, which takes its wording
// from reasonName, so one count serves both the total and the text. An entry starts at 1, so no
// reason appears with a zero, and input without warnings gives an empty list.
std::vector<WarningCount> countWarnings(const std::vector<ProgramDiagnostic>& diagnostics) {
    std::vector<WarningCount> counts;
    for (const ProgramDiagnostic& d : diagnostics) {
        if (d.severity != DiagnosticSeverity::Warning) {
            continue;
        }
        // A linear search will do, because the list never grows past the number of distinct
        // reasons, however many warnings there are. Warnings for a star, a flag and a star again
        // give star 2, flag 1.
        const auto known = std::find_if(counts.begin(), counts.end(), [&](const WarningCount& c) {
            return c.reason == d.reason;
        });
        if (known != counts.end()) {
            ++known->count;
        } else {
            counts.push_back({d.reason, 1});
        }
    }
    return counts;
}

// The start value std::size_t{0} sets the type of the sum; a plain 0 would add up in int. An empty
// list gives 0.
std::size_t warningTotal(const std::vector<WarningCount>& counts) {
    return std::accumulate(counts.begin(), counts.end(), std::size_t{0},
                           [](std::size_t sum, const WarningCount& c) { return sum + c.count; });
}

// The total comes first, then each kind with its own count in brackets, such as ("*" standing
// apart: 2, comment in UTF-8: 1). An empty list still gets its brackets, with nothing between
// them.
std::string warningSummary(const std::vector<WarningCount>& counts) {
    std::string summary = englishCount(warningTotal(counts), "warning", "warnings") + " (";
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // The comma goes before each entry but the first, so none trails at the end. reasonName
        // gives a string_view, which has no + with a character pointer, hence the std::string
        // around it.
        summary += (i == 0 ? "" : ", ") + std::string(reasonName(counts[i].reason)) + ": " +
                   std::to_string(counts[i].count);
    }
    return summary + ")";
}

// The names are short phrases without a subject or hint, made to stand before a colon and a count;
// diagnosticMessage has the full sentences. The views point at string literals, so they stay valid
// after the call. A new reason needs a case here as well as there, or it is counted as "other".
std::string_view reasonName(DiagnosticReason reason) {
    switch (reason) {
        case DiagnosticReason::CharacterNotAllowed:
            return "character not allowed";
        case DiagnosticReason::FrameNumberNotInteger:
            return "frame number not an integer";
        case DiagnosticReason::FramePastZoneEnd:
            return "frame past the zone";
        case DiagnosticReason::TooManyBcdDigits:
            return "too many digits";
        case DiagnosticReason::CyrillicLookAlike:
            return "Cyrillic look-alike";
        case DiagnosticReason::TabOrNoBreakSpace:
            return "tab or non-breaking space";
        case DiagnosticReason::DashForMinus:
            return "dash for minus";
        case DiagnosticReason::DecimalSeparator:
            return "decimal point";
        case DiagnosticReason::NotAFlag:
            return "not a flag";
        case DiagnosticReason::Utf8Text:
            return "UTF-8 text";
        case DiagnosticReason::LatinOForZero:
            return "letter O for zero";
        case DiagnosticReason::LetterStandsAlone:
            return "letter apart from its number";
        case DiagnosticReason::FrameNumberStandsAlone:
            return "N apart from its number";
        case DiagnosticReason::LineSkippedBySign:
            return "line skipped for a % or ^";
        case DiagnosticReason::ByteOrderMark:
            return "byte-order mark";
        case DiagnosticReason::Utf8Comment:
            return "comment in UTF-8";
        case DiagnosticReason::SpaceBeforeComment:
            return "space before a comment";
        case DiagnosticReason::TextAfterComment:
            return "text after a comment";
        case DiagnosticReason::FrameNumberTaken:
            return "frame number already passed";
        case DiagnosticReason::StarStandsAlone:
            return "\"*\" standing apart";
        case DiagnosticReason::FlagStandsAlone:
            return "flag standing apart";
        case DiagnosticReason::DigitsWithoutLetter:
            return "digits without a letter";
        case DiagnosticReason::ValueOutOfRange:
            return "value too large for a frame";
        case DiagnosticReason::WordsRunTogether:
            return "words run together";
        case DiagnosticReason::SentenceViewInexact:
            return "sentence view not exact";
    }
    return "other";
}

}  // namespace zmu
