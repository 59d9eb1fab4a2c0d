// SPDX-License-Identifier: GPL-3.0-or-later
// A plain second implementation of the decoder, the parser and the checksum, written straight from
// their rules: std::string building, a loop over the characters, a switch. The benchmarks run it
// beside the codec on the same inputs, so the codec's speed is measured against what an obvious
// implementation costs on the same machine in the same run, and a test checks that both give the
// same output.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/zone_checksum.h"
#include "codec/zone_decoder.h"

namespace zmu::reference {

// Same contract as zmu::decodeZone.
std::vector<std::string> decodeZone(std::span<const std::uint16_t> words, int frameCount, int slot,
                                    DecodeView view);

// Same contract as zmu::parseProgramText, including its choices: one error line per text line,
// frames past 999 and BCD numbers of more than six digits reported, a comment on a line of its
// own skipped, zmu::ConversionError for a frame number that is not an integer.
bool parseProgramText(const std::vector<std::string>& lines, std::span<std::uint16_t> parseBuffer,
                      std::vector<std::string>& errorLines);

// Same contract as zmu::zoneChecksum.
std::uint16_t zoneChecksum(std::span<const std::uint16_t, kChecksumWords> frameWords);

}  // namespace zmu::reference
