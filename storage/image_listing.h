// SPDX-License-Identifier: GPL-3.0-or-later
// What an image file holds after its data: the listing that this program writes, and anything
// else, which rewriting the file would lose.
#pragma once

#include <cstddef>
#include <string_view>

#include "layout/memory_map.h"
#include "storage/catalog.h"
#include "storage/image_file.h"

namespace zmu {

// The longest name a listing row holds: the window's name box takes 255 characters, a name taken
// from a file name is at most 255 bytes, and a catalog name with every byte escaped 120.
inline constexpr std::size_t kLongestListingName = 255;
// "Zone - NN    Prog - " before the name, CR LF after it.
inline constexpr std::size_t kListingRowFrameBytes = 20 + 2;
// The largest image file that this program or the window writes.
inline constexpr std::size_t kLargestImageFileBytes =
    kImageDataBytes + 50 + std::size_t{kZoneCount} * (kListingRowFrameBytes + kLongestListingName);

// The names as the listing shows them: control characters escaped, so that a name read from a
// cassette cannot add a false row to the listing.
ZoneNames listingNames(const ZoneNames& names);

// The offset in fileBytes from which the bytes are neither the image's data nor one whole listing
// as the window and zmutool write it (the heading, then rows 1 to 80 in order); fileBytes.size()
// when nothing else follows, so rewriting the file loses only the listing, which is made anew.
// Bytes after the data that do not start a listing count from the end of the data.
std::size_t endOfDataAndListing(std::string_view fileBytes);

}  // namespace zmu
