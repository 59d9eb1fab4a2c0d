// SPDX-License-Identifier: GPL-3.0-or-later
// A whole cassette held in memory as the image file stores it: 80 zone images and the catalog
// working area. The listing is not kept: it is made from the names when the image is written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/memory_map.h"
#include "storage/catalog.h"
#include "storage/image_file.h"

namespace zmu {

class CassetteImage {
  public:
    // All words zero: 80 zones of zero words and an all-zero catalog area.
    CassetteImage();

    // What saving a freshly formatted cassette gives: every zone the empty zone image over zero
    // words, an empty catalog.
    static CassetteImage formatted();

    // The first 330,280 bytes of an image file as zones and catalog area; anything after them (the
    // listing) is ignored, as a restore ignores it. nullopt for fewer bytes. Whether the bytes are
    // an image at all is for readCassetteImageFile to tell.
    static std::optional<CassetteImage> fromFileBytes(std::string_view bytes);

    std::span<std::uint16_t, kZoneImageWords> zone(int zone);
    std::span<const std::uint16_t, kZoneImageWords> zone(int zone) const;

    std::span<std::uint8_t, kCatalogAreaBytes> catalogArea();
    std::span<const std::uint8_t, kCatalogAreaBytes> catalogArea() const;

    // The names as a catalog read shows them; the area itself is not changed.
    ZoneNames names() const;
    // Stores the names as a catalog write does (each cut to 30 bytes, the whole area rewritten).
    void setNames(const ZoneNames& names);

    // The image file: zones, catalog area and the listing of listingNames (the names as the zone
    // list shows them, which may be longer than the catalog keeps).
    std::string fileBytes(const ZoneNames& listingNames) const;
    // The same with the listing made from the catalog's own names.
    std::string fileBytes() const { return fileBytes(names()); }

  private:
    std::vector<std::uint16_t> words_;
};

// Whether an image file's bytes after the catalog area are the listing this program writes (or
// nothing), so that rewriting the file loses nothing but a listing that is made anew.
bool hasOnlyListingAfterData(std::string_view fileBytes);

}  // namespace zmu
