#include "tools/zmutool/program_check.h"

#include "codec/program_parser.h"
#include "storage/text_file.h"

namespace zmu::tool {

ProgramCheck checkProgramText(std::string_view fileBytes, std::span<std::uint16_t> parseBuffer) {
    ProgramCheck check;
    const std::vector<std::string> lines = splitTextLines(fileBytes);
    check.diagnostics = zmu::checkProgramText(lines);
    try {
        check.parsed = parseProgramText(lines, parseBuffer, check.errorLines);
    } catch (const ConversionError& error) {
        check.parsed = false;
        check.conversionError = error.what();
    }
    check.parsed = check.parsed && check.errorLines.empty();
    return check;
}

}  // namespace zmu::tool
