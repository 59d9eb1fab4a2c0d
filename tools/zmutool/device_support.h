// SPDX-License-Identifier: GPL-3.0-or-later
// What the device commands share: their options, the progress bar's place, the question before
// a command that overwrites the cassette, and the session's lines on standard output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/cassette_session.h"
#include "tools/zmutool/arguments.h"
#include "tools/zmutool/io.h"

namespace zmu::tool {

// The options every device command takes (-q, --quiet, --link-log FILE), with the command's own.
OptionSpec deviceOptions(OptionSpec own);
// The options of the commands that write the cassette (write, restore, format): an option that
// changes how the cassette is written is added here once for all three.
OptionSpec cassetteWriteOptions(OptionSpec own);
// Whether such a command reads back what it wrote: yes, unless --no-verify was given.
ReadBack readBackOf(const ParsedArguments& parsed);

// Where the progress bar goes: standard error when it is a terminal and -q was not given.
std::ostream* progressStream(const ParsedArguments& parsed, Io io);

// Whether a command that overwrites the whole cassette may run: --yes, or "y" answered to the
// question when standard input is a terminal. Otherwise false after an error line (refused).
bool overwriteAllowed(const ParsedArguments& parsed, std::string_view command,
                      std::string_view question, Io io);

// Lines the session appended (Windows-1251), on standard output in UTF-8, those in skip left out.
void printLines(const std::vector<std::string>& lines, Io io,
                const std::vector<std::string_view>& skip = {});

}  // namespace zmu::tool
