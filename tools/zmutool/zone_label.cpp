// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/zone_label.h"

#include <algorithm>
#include <cctype>

#include "layout/memory_map.h"

namespace zmu::tool {

// Converts between the labels a user types and zone indexes, both ways through the one offset
// kFirstZoneLabel.
std::optional<int> zoneFromLabel(std::string_view label) {
    // Three digits at most keep std::stoi within int, and the digit test keeps out signs, spaces
    // and its exceptions.
    const bool digitsOnly =
        !label.empty() && label.size() <= 3 && std::all_of(label.begin(), label.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
    if (!digitsOnly) {
        return std::nullopt;
    }
    // "101" gives 0; "7" gives -94 and is refused below.
    const int zone = std::stoi(std::string(label)) - kFirstZoneLabel;
    if (zone < 0 || zone >= kZoneCount) {
        return std::nullopt;
    }
    return zone;
}

std::string labelOfZone(int zone) {
    return std::to_string(kFirstZoneLabel + zone);
}

}  // namespace zmu::tool
