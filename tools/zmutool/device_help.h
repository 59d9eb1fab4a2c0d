// SPDX-License-Identifier: GPL-3.0-or-later
// The help texts of zmutool device and its commands.
#pragma once

#include <string_view>

namespace zmu::tool {

// "device" or "device COMMAND"; empty for a name that is not a device command.
std::string_view deviceCommandHelp(std::string_view command);

}  // namespace zmu::tool
