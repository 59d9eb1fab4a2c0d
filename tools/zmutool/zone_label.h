// SPDX-License-Identifier: GPL-3.0-or-later
// Zones as the zone list labels them: 101 for zone 0 up to 180 for zone 79.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zmu::tool {

inline constexpr int kFirstZoneLabel = 101;

// The zone index for a label of plain decimal digits within 101..180; nullopt otherwise.
std::optional<int> zoneFromLabel(std::string_view label);
std::string labelOfZone(int zone);

}  // namespace zmu::tool
