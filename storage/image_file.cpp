// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/image_file.h"

#include <cstdio>

namespace zmu {

namespace {
constexpr std::string_view kListingHeading =
    "\r\n================== KATALOG ===================\r\n";
static_assert(kListingHeading.size() == 50);
}  // namespace

std::string_view catalogListingHeading() {
    return kListingHeading;
}

std::string catalogListing(const ZoneNames& names) {
    std::string listing(kListingHeading);
    for (int row = 1; row <= kZoneCount; ++row) {
        char number[12];  // room for any int, so that no compiler doubts it
        std::snprintf(number, sizeof number, "%2d", row);
        listing += "Zone - ";
        listing += number;
        listing += "    Prog - ";
        // Appended as bytes, not through a format, so that every byte of the name is kept.
        listing += names[static_cast<std::size_t>(row - 1)];
        listing += "\r\n";
    }
    return listing;
}

std::string defaultImageFileName(int year, int month, int day) {
    char name[48];
    std::snprintf(name, sizeof name, "%04d_%02d_%02d.ZMU", year, month, day);
    return name;
}

}  // namespace zmu
