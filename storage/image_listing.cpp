// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/image_listing.h"

#include <cstdio>
#include <string>

#include "storage/zone_name.h"

namespace zmu {

namespace {

std::string rowStart(int row) {
    char text[32];
    std::snprintf(text, sizeof text, "Zone - %2d    Prog - ", row);
    return text;
}

// Where the name of a row that starts at nameStart ends: before the CR LF that starts the next
// row (a name read from a cassette may itself hold CR LF), or before the first CR LF after the
// last row's name. npos when there is no such end within the longest name.
std::size_t nameEnd(std::string_view rest, std::size_t nameStart, int row) {
    const std::string end = row < kZoneCount ? "\r\n" + rowStart(row + 1) : std::string("\r\n");
    const std::string_view window = rest.substr(nameStart, kLongestListingName + end.size());
    const std::size_t found = window.find(end);
    return found == std::string_view::npos ? std::string_view::npos : nameStart + found;
}

}  // namespace

ZoneNames listingNames(const ZoneNames& names) {
    ZoneNames shown;
    for (std::size_t zone = 0; zone < names.size(); ++zone) {
        shown[zone] = escapeControlCharacters(names[zone]);
    }
    return shown;
}

std::size_t endOfDataAndListing(std::string_view fileBytes) {
    if (fileBytes.size() <= kImageDataBytes) {
        return fileBytes.size();
    }
    const std::string_view rest = fileBytes.substr(kImageDataBytes);
    if (!rest.starts_with(catalogListingHeading())) {
        return kImageDataBytes;
    }
    std::size_t pos = catalogListingHeading().size();
    for (int row = 1; row <= kZoneCount; ++row) {
        const std::string start = rowStart(row);
        if (!rest.substr(pos).starts_with(start)) {
            return kImageDataBytes;
        }
        const std::size_t end = nameEnd(rest, pos + start.size(), row);
        if (end == std::string_view::npos) {
            return kImageDataBytes;
        }
        pos = end + 2;
    }
    return kImageDataBytes + pos;
}

}  // namespace zmu
