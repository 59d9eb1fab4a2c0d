/*
 * Runs the parser over a file's lines and gathers both ways it can fail, error lines or a thrown
 * ConversionError, into one ProgramCheck.
 */
#include "tools/zmutool/program_check.h"

#include "codec/program_parser.h"

namespace zmu::tool {

ProgramCheck parseProgramLines(const std::vector<std::string>& lines,
                               std::span<std::uint16_t> parseBuffer) {
    ProgramCheck check;
    try {
        check.parsed = parseProgramText(lines, parseBuffer, check.errorLines);
    } catch (const ConversionError& error) {
        check.parsed = false;
        check.conversionError = error.what();
    }
    // Any error line makes the check fail, even when the parser returned true.
    check.parsed = check.parsed && check.errorLines.empty();
    return check;
}

}  // namespace zmu::tool
