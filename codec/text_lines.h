// SPDX-License-Identifier: GPL-3.0-or-later
// Program text as one string of Windows-1251 bytes: every line ends with CR LF, the last one
// included. Files, the zone decoder's text and the window's text save all join lines here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zmu {

inline constexpr std::string_view kLineEnd = "\r\n";

// Appends the line and its CR LF.
void appendTextLine(std::string& text, std::string_view line);

// The lines, each followed by CR LF; no lines give "".
std::string joinTextLines(const std::vector<std::string>& lines);

}  // namespace zmu
