// SPDX-License-Identifier: GPL-3.0-or-later
// What a zone image holds: nothing, a program whose checksum word matches it, or one whose does
// not.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "layout/memory_map.h"

namespace zmu {

enum class ZoneState {
    Empty,             // all 1000 frames are empty frames, whatever the checksum word holds
    Ok,                // the checksum word matches the frames
    ChecksumMismatch,  // it does not
};

ZoneState zoneState(std::span<const std::uint16_t, kZoneImageWords> zoneImage);
std::string_view zoneStateText(ZoneState state);

// Whether words 2011..2023 hold 1, as in every zone image that a zone write or a format made.
bool hasZoneImageMarks(std::span<const std::uint16_t, kZoneImageWords> zoneImage);

}  // namespace zmu
