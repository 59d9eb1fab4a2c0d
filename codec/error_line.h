// SPDX-License-Identifier: GPL-3.0-or-later
// The line the parser appends to the text for a line it rejects: "%???? " and the line. The
// parser makes it; the window recognises it to colour it and to find the line it reports.
#pragma once

#include <string>
#include <string_view>

namespace zmu {

inline constexpr std::string_view kErrorLinePrefix = "%???? ";

// The error line for a line's trimmed, upper-cased text.
std::string errorLineFor(std::string_view lineText);

// Whether the line (Windows-1251, trimmed of what surrounds it) is an error line.
bool isErrorLine(std::string_view line);

}  // namespace zmu
