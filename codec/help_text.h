// SPDX-License-Identifier: GPL-3.0-or-later
// The help text that the text area shows at start.
#pragma once

#include <string>
#include <vector>

namespace zmu {

// 118 lines, each followed by CR LF, the last one empty: 4011 bytes of Windows-1251.
const std::string& helpText();

// The example program that the help text shows, "%12357" to " N202   M30", one Windows-1251
// string a line.
std::vector<std::string> helpTextExampleProgram();

}  // namespace zmu
