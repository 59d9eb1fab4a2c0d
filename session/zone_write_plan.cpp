// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/zone_write_plan.h"

#include "codec/program_parse.h"
#include "session/report_lines.h"

namespace zmu {

// Gathers everything known about a program text into one verdict and leaves refusing or asking to
// the caller. The diagnostics come from the lines, not from the parse, so they are filled even
// when parsing fails.
ProgramVerdict judgeProgramText(const std::vector<std::string>& lines,
                                std::span<std::uint16_t> parseBuffer) {
    ProgramVerdict verdict;
    verdict.reportLine = firstCommandReportLine(lines);
    ProgramParse parse = parseProgram(lines, parseBuffer);
    verdict.markLines = std::move(parse.errorLines);
    verdict.conversionError = std::move(parse.conversionError);
    verdict.parsed = parse.parsed;
    verdict.diagnostics = checkProgramText(lines);
    verdict.warnings = countWarnings(verdict.diagnostics);
    return verdict;
}

}  // namespace zmu
