// SPDX-License-Identifier: GPL-3.0-or-later
// The help texts of zmutool and its commands.
#pragma once

#include <string_view>

#include "tools/zmutool/io.h"

namespace zmu::tool {

std::string_view programHelp();
// "zmutool VERSION" and a line end.
std::string versionLine();
// The help of one command; empty for a name that is not a command.
std::string_view commandHelp(std::string_view command);

// "zmutool COMMAND: message" and a pointer to the help, on standard error; returns the usage
// error's exit status.
int usageError(Io io, std::string_view command, std::string_view message);

}  // namespace zmu::tool
