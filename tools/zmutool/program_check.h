// Program text from a file, parsed as the window parses a loaded file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codec/program_diagnostics.h"

namespace zmu::tool {

struct ProgramCheck {
    bool parsed = false;
    // The lines the window appends to its text area, Windows-1251; for a bad frame number, those
    // reported before it.
    std::vector<std::string> errorLines;
    // The message of a frame number that is not an integer; the parse stopped there.
    std::optional<std::string> conversionError;
    // Why and where, for every error and warning of the text, lines counted from 0.
    std::vector<ProgramDiagnostic> diagnostics;
};

// Splits the file's bytes into lines as the load command does, parses them into parseBuffer and
// checks them for the reasons behind their errors and for warnings.
ProgramCheck checkProgramText(std::string_view fileBytes, std::span<std::uint16_t> parseBuffer);

}  // namespace zmu::tool
