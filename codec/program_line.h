// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting one line of program text into its tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zmu::program_line {

// Header lines, end lines and report lines all contain one of these signs.
bool isSkipped(std::string_view rawLine);

// Drops leading and trailing characters with codes 0 to 32.
std::string_view trim(std::string_view line);

// Tokens are the runs between single or repeated spaces; "(" ends the line's tokens and starts its
// comment, so a space right before "(" leaves an empty last token. tokens is cleared first; the
// views point into lineText.
void splitTokens(std::string_view lineText, std::vector<std::string_view>& tokens);

}  // namespace zmu::program_line
