// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog of zone names: 80 entries of 32 bytes at block 2000.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "layout/memory_map.h"

namespace zmu {

// Zone names as Windows-1251 bytes, zone 0 first.
using ZoneNames = std::array<std::string, kZoneCount>;

// Zeroes the 2600-byte catalog working area at the start of the transfer buffer and stores each
// name's first 30 bytes at most in its entry.
void encodeCatalog(const ZoneNames& names, std::uint8_t* transferBytes);

// Zeroes bytes 30..31 of every entry (as the catalog read does in the transfer buffer), then reads
// each name up to its first zero byte, 30 bytes at most.
ZoneNames decodeCatalog(std::uint8_t* transferBytes);

}  // namespace zmu
