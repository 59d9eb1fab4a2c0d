#include <array>

#include "codec/cp1251.h"
#include "codec/program_parser.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/program_check.h"

namespace zmu::tool {

namespace {
// What loading a file that does not parse appends: 22 Windows-1251 bytes, 0xA6 the broken bar.
constexpr std::string_view kLoadFailedLine =
    "\x25\xA6\x4C\xA6\x4C\x54\x2D\x20\x3D\x2B\x54\x2B\xA6\xA6\x2B\xA6\x3D\x4C\x20\x21\x21\x21";
}  // namespace

int runCheck(const Args& args, Io io) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("check", args, {}, 1, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& textPath = parsed->positional[0];
    const std::optional<std::string> bytes = readProgramFile(textPath, io);
    if (!bytes) {
        return kExitUsageOrFile;
    }
    std::array<std::uint16_t, 2 * kParseBufferFrames> parseBuffer{};
    const ProgramCheck check = checkProgramText(*bytes, parseBuffer);
    for (const std::string& line : check.errorLines) {
        io.out << cp1251::toUtf8(line) << '\n';
    }
    if (check.conversionError) {
        // The window shows this message in an error box and appends no line of its own.
        return reportError(io, kExitDataFault, textPath, cp1251::toUtf8(*check.conversionError));
    }
    if (!check.parsed) {
        io.out << cp1251::toUtf8(kLoadFailedLine) << '\n';
        return reportError(io, kExitDataFault, textPath, "the program text does not parse");
    }
    return kExitOk;
}

}  // namespace zmu::tool
