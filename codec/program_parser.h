// SPDX-License-Identifier: GPL-3.0-or-later
// Reads NC-31 program text into frames.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/program_diagnostics.h"

namespace zmu {

inline constexpr int kParseBufferFrames = 2048;

// A frame number that is not a 32-bit decimal integer. what() is the message the user sees:
// "'01A' is not a valid integer value".
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses the text area's lines (Windows-1251 bytes, one string per line, no line ends) into
// parseBuffer (4096 words = 2048 frames), which is refilled with empty frames first.
//
// Every error line to append to the text area ("%???? " + the trimmed, upper-cased line) is pushed
// onto errorLines in order, also when a ConversionError is thrown afterwards, so the caller can
// show what was reported before the failure. A line gets one error line at most, however many of
// its tokens are rejected. Returns true when no error line was produced. Never writes outside
// parseBuffer.
bool parseProgramText(const std::vector<std::string>& lines, std::span<std::uint16_t> parseBuffer,
                      std::vector<std::string>& errorLines);

// The same parse, telling why and where: every error behind an error line goes onto diagnostics,
// one for each rejected token (a line with several gets several, still one error line), with its
// position in the line as given. A frame number that is not an integer throws nothing here: it is
// recorded and the line goes on as if it had no frame number; it adds no error line, but the
// result is false. The
// reasons are the parser's own (a character not allowed, a frame number not an integer, a frame
// past the zone, too many BCD digits); checkProgramText tells the likely slips apart.
bool parseProgramText(const std::vector<std::string>& lines, std::span<std::uint16_t> parseBuffer,
                      std::vector<std::string>& errorLines,
                      std::vector<ProgramDiagnostic>& diagnostics);

}  // namespace zmu
