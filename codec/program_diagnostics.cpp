// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/program_diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "codec/diagnostic_slips.h"
#include "codec/diagnostic_utf8.h"
#include "codec/diagnostic_warnings.h"
#include "codec/program_parser.h"

namespace zmu {

std::vector<ProgramDiagnostic> checkProgramText(const std::vector<std::string>& lines) {
    // The parser's own reading, into a buffer of the check's own: the caller's parse buffer and
    // text area are not touched.
    std::vector<std::uint16_t> scratch(2 * kParseBufferFrames);
    std::vector<std::string> errorLines;
    std::vector<ProgramDiagnostic> diagnostics;
    parseProgramText(lines, scratch, errorLines, diagnostics);

    const bool utf8Text = diagnostic_utf8::isUtf8Text(lines);
    explainRejections(lines, utf8Text, diagnostics);
    addWarnings(lines, utf8Text, diagnostics);

    std::stable_sort(diagnostics.begin(), diagnostics.end(),
                     [](const ProgramDiagnostic& a, const ProgramDiagnostic& b) {
                         return std::tie(a.line, a.column, a.severity) <
                                std::tie(b.line, b.column, b.severity);
                     });
    return diagnostics;
}

}  // namespace zmu
