// What a zone image holds, as the list command reports it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "storage/memory_map.h"

namespace zmu::tool {

enum class ZoneState {
    Empty,             // all 1000 frames are empty frames, whatever the checksum word holds
    Ok,                // the checksum word matches the frames
    ChecksumMismatch,  // it does not
};

ZoneState zoneState(std::span<const std::uint16_t, kZoneImageWords> zoneImage);
std::string_view zoneStateText(ZoneState state);

}  // namespace zmu::tool
