// SPDX-License-Identifier: GPL-3.0-or-later
// The image reader, as list and put use it, on any zone, catalog and trailer: names stay within the
// catalog's rules, a rewritten image keeps every zone and its listing is always whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/cp1251.h"
#include "fuzz/fuzz_check.h"
#include "storage/cassette_image.h"
#include "storage/image_listing.h"
#include "storage/zone_name.h"
#include "storage/zone_state.h"

namespace {

using zmu::fuzz::check;

// Input: the image of zone 101 (zero-filled when short), then the file's bytes from the catalog
// area on. The other zones are those of a formatted cassette: what varies is what the readers of
// names, listings and zone states look at.
// The file is kept from one input to the next: a fresh 330 kB a run would slow the fuzzing down.
const std::string& imageFileFrom(std::string_view input) {
    static const std::string formatted = zmu::CassetteImage::formatted().fileBytes();
    static std::string file;
    file.assign(formatted, 0, zmu::kImageZonesBytes);
    const std::string_view zone = input.substr(0, zmu::kZoneImageBytes);
    std::copy(zone.begin(), zone.end(), file.begin());
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(zone.size()),
              file.begin() + zmu::kZoneImageBytes, '\0');
    const std::string_view rest = input.substr(zone.size());
    file.append(rest);
    if (file.size() < zmu::kImageDataBytes) {
        file.resize(zmu::kImageDataBytes, '\0');
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file =
        imageFileFrom(std::string_view(reinterpret_cast<const char*>(data), size));
    std::optional<zmu::CassetteImage> image = zmu::CassetteImage::fromFileBytes(file);
    check(image.has_value(), "an image of full size is read");
    check(!zmu::CassetteImage::fromFileBytes(std::string_view(file).substr(0, size % 330280)),
          "a shorter file is refused");

    const zmu::ZoneNames names = image->names();
    for (const std::string& name : names) {
        check(name.size() <= zmu::kCatalogNameBytes, "a catalog name is cut at 30 bytes");
        check(name.find('\0') == std::string::npos, "a catalog name ends at a zero byte");
        const std::string shown = zmu::escapeControlCharacters(name);
        check(zmu::controlCharactersIn(shown).empty(), "a shown name holds no control character");
        check(zmu::cp1251::fromUtf8(zmu::cp1251::toUtf8(shown)) == shown,
              "a shown name survives the trip to the terminal's UTF-8");
    }
    const zmu::ZoneState state = zmu::zoneState(image->zone(0));
    check(!zmu::zoneStateText(state).empty(), "every zone state has its text");

    // put: what would be lost is counted within the file, and what put writes loses nothing.
    const std::size_t kept = zmu::endOfDataAndListing(file);
    check(kept >= zmu::kImageDataBytes && kept <= file.size(),
          "the data and listing lie within the file");
    const std::string rewritten = image->fileBytes(zmu::listingNames(names));
    check(zmu::endOfDataAndListing(rewritten) == rewritten.size(),
          "the listing that put writes is always read back whole");
    check(rewritten.size() <= zmu::kLargestImageFileBytes,
          "what put writes is no larger than the largest image file");
    check(std::string_view(rewritten).substr(0, zmu::kImageDataBytes) ==
              std::string_view(file).substr(0, zmu::kImageDataBytes),
          "rewriting keeps every zone and the catalog area");

    // Storing the names again changes none of them.
    image->setNames(names);
    check(image->names() == names, "names stored again read back the same");
    return 0;
}
