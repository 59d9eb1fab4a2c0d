// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/command_support.h"

#include "codec/cp1251.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/help.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

// Turns a command's words into checked arguments and prints what is wrong with them or with a
// program text. commandArguments runs first in a command: an empty result means that the command
// is over and exitCode holds its status. Since io comes by reference, "-q" reaches the caller's
// own copy, and with it the later calls that are passed that io.
std::optional<ParsedArguments> commandArguments(std::string_view command, const Args& args,
                                                const OptionSpec& known,
                                                std::size_t positionalCount, Io& io,
                                                int& exitCode) {
    std::string error;
    std::optional<ParsedArguments> parsed = parseArguments(args, known, error);
    // Help and version are answered before the words are counted, so "--help" works without the
    // required arguments. With both given, help wins.
    if (parsed && parsed->help) {
        io.out << commandHelp(command);
        exitCode = kExitOk;
        return std::nullopt;
    }
    if (parsed && parsed->version) {
        io.out << versionLine();
        exitCode = kExitOk;
        return std::nullopt;
    }
    if (!parsed) {
        exitCode = usageError(io, command, error);
        return std::nullopt;
    }
    if (parsed->positional.size() != positionalCount) {
        const std::string_view help = commandHelp(command);
        // Without a line end, find returns npos and substr takes the whole help text.
        const std::string_view usage = help.substr(0, help.find('\n'));  // "Usage: zmutool ..."
        const std::string problem = parsed->positional.size() < positionalCount
                                        ? "missing arguments"
                                        : "too many arguments";
        // Drops the capital "U" and puts a small one in its place: "Usage: zmutool ..." becomes
        // "missing arguments; usage: zmutool ...".
        exitCode = usageError(io, command, problem + "; u" + std::string(usage.substr(1)));
        return std::nullopt;
    }
    // Joined with "or", so an io that was quiet already stays quiet without "-q".
    io.quiet = io.quiet || parsed->quiet;
    return parsed;
}

std::optional<int> zoneArgument(std::string_view command, const std::string& label, Io io) {
    std::optional<int> zone = zoneFromLabel(label);
    if (!zone) {
        // The status usageError returns is not passed on; the caller sees only the empty result
        // and picks its own exit status.
        usageError(io, command, "zone '" + label + "' is not a zone label from 101 to 180");
    }
    return zone;
}

// "FILE:LINE:COLUMN: error: reason", as compilers write it, so that editors can jump there. The
// column counts bytes from 1: in a Windows-1251 file a byte is a character. A bad text holds
// thousands of them: they go out in one write, not in a few for each.
void writeProgramDiagnostics(const std::string& textPath,
                             const std::vector<ProgramDiagnostic>& found, Io io) {
    const std::string file = isStandardStream(textPath) ? "<stdin>" : shown(textPath);
    std::string text;
    for (const ProgramDiagnostic& d : found) {
        const bool error = d.severity == DiagnosticSeverity::Error;
        // Quiet drops warnings only; errors are still printed.
        if (!error && io.quiet) {
            continue;
        }
        text += file + ':' + std::to_string(d.line + 1) + ':' + std::to_string(d.column + 1) +
                (error ? ": error: " : ": warning: ") +
                shown(cp1251::toUtf8(diagnosticMessage(d))) + '\n';
    }
    io.err.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace zmu::tool
