// Program text from a file, parsed as the window parses a loaded file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zmu::tool {

struct ProgramCheck {
    bool parsed = false;
    // The lines the window appends to its text area, Windows-1251; for a bad frame number, those
    // reported before it.
    std::vector<std::string> errorLines;
    // The message of a frame number that is not an integer; the parse stopped there.
    std::optional<std::string> conversionError;
};

// Parses a program file's lines (split as the load command splits them) into parseBuffer, as the
// window parses a loaded file.
ProgramCheck parseProgramLines(const std::vector<std::string>& lines,
                               std::span<std::uint16_t> parseBuffer);

}  // namespace zmu::tool
