// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/program_parse.h"

#include "codec/program_parser.h"

namespace zmu {

// Calls the throwing form of parseProgramText and folds its two ways of failing, error lines and a
// ConversionError, into one result that keeps the error lines pushed before the throw.
ProgramParse parseProgram(const std::vector<std::string>& lines,
                          std::span<std::uint16_t> parseBuffer) {
    ProgramParse parse;
    try {
        parse.parsed = parseProgramText(lines, parseBuffer, parse.errorLines);
    } catch (const ConversionError& error) {
        parse.conversionError = error.what();
    }
    parse.parsed = parse.parsed && parse.errorLines.empty() && !parse.conversionError;
    return parse;
}

}  // namespace zmu
