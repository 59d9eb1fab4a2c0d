// SPDX-License-Identifier: GPL-3.0-or-later
// The help of "zmutool archive" and of each of its commands.
#pragma once

#include <string_view>

namespace zmu::tool {

// For "archive" and "archive COMMAND"; the archive's overview for a command it does not know.
std::string_view archiveCommandHelp(std::string_view command);

}  // namespace zmu::tool
