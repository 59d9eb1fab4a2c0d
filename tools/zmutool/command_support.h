// SPDX-License-Identifier: GPL-3.0-or-later
// What the commands share: reading their arguments and naming zones and names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/program_diagnostics.h"

#include "tools/zmutool/arguments.h"
#include "tools/zmutool/commands.h"

namespace zmu::tool {

// The command's arguments when it is to run; "-q" makes io quiet. Otherwise exitCode is set: 0
// after printing the command's help for "--help" or the version for "--version", 2 after a usage
// error line (unknown option, wrong number of words).
std::optional<ParsedArguments> commandArguments(std::string_view command, const Args& args,
                                                const OptionSpec& known,
                                                std::size_t positionalCount, Io& io, int& exitCode);

// The zone for a label; nullopt after a usage error line.
std::optional<int> zoneArgument(std::string_view command, const std::string& label, Io io);

// "FILE:LINE:COLUMN: error: reason" (or "warning"), one line each on standard error, as compilers
// write them, so that editors can jump there. The column counts bytes from 1: in a Windows-1251
// file a byte is a character.
void writeProgramDiagnostics(const std::string& textPath,
                             const std::vector<ProgramDiagnostic>& found, Io io);

}  // namespace zmu::tool
