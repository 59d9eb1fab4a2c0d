// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "codec/program_diagnostics.h"
#include "codec/program_parse.h"
#include "codec/program_parser.h"
#include "session/report_lines.h"
#include "storage/text_file.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"

namespace zmu::tool {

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
    const std::vector<std::string> lines = splitTextLines(*bytes);
    const ProgramParse check = parseProgram(lines, parseBuffer);
    // The lines as the window appends them, tabs and all: they are the command's output.
    for (const std::string& line : check.errorLines) {
        io.out << cp1251::toUtf8(line) << '\n';
    }
    writeProgramDiagnostics(textPath, zmu::checkProgramText(lines), io);
    if (check.conversionError) {
        // The window shows this message in an error box and appends no line of its own.
        return reportError(io, kExitDataFault, inputName(textPath),
                           cp1251::toUtf8(*check.conversionError));
    }
    if (!check.parsed) {
        io.out << cp1251::toUtf8(kLoadFailedLine) << '\n';
        return reportError(io, kExitDataFault, inputName(textPath),
                           "the program text does not parse");
    }
    return kExitOk;
}

}  // namespace zmu::tool
