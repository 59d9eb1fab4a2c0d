// SPDX-License-Identifier: GPL-3.0-or-later
// The 16-bit checksum of a zone's 2000 frame words.
#pragma once

#include <cstdint>
#include <span>

namespace zmu {

inline constexpr int kChecksumWords = 2000;

// Rotate right by one, then add with end-around carry, over exactly 2000 words.
std::uint16_t zoneChecksum(std::span<const std::uint16_t, kChecksumWords> frameWords);

}  // namespace zmu
