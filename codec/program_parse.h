// SPDX-License-Identifier: GPL-3.0-or-later
// What a parse of program text means to the commands that act on it: the one rule for "parsed",
// shared by the window's zone write and text load and by zmutool's put and check.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zmu {

struct ProgramParse {
    // The text may be written to a zone: no error line, and every frame number an integer.
    bool parsed = false;
    // The lines the text area gets ("%???? " and the line), in order; for a bad frame number,
    // those reported before it.
    std::vector<std::string> errorLines;
    // The message of a frame number that is not an integer; the parse stopped there.
    std::optional<std::string> conversionError;
};

// Parses the lines (Windows-1251, no line ends) into parseBuffer as parseProgramText does.
ProgramParse parseProgram(const std::vector<std::string>& lines,
                          std::span<std::uint16_t> parseBuffer);

}  // namespace zmu
