// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/cassette_image.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "storage/buffers.h"
#include "storage/zone_image.h"

namespace zmu {

namespace {
// Keeps a cassette as one run of 16-bit words in the order of the image file, zones first and the
// catalog area behind them. zone() and catalogArea() hand out views into that run, so writing
// through them changes the image at once. Reading a file is a plain copy into the run, and writing
// one is a copy out with the listing appended.
constexpr std::size_t kImageWords = kImageDataBytes / 2;
constexpr std::size_t kCatalogAreaFirstWord = kImageCatalogOffset / 2;
// With an odd byte count the halving above would drop the last byte, and the copies of
// kImageDataBytes would run past the words.
static_assert(kImageDataBytes % 2 == 0);

// Zones are 2048 words each, so zone 79 starts at word 161792. The assert is gone in release
// builds: callers must keep to 0..79.
std::size_t firstWordOf(int zone) {
    assert(zone >= 0 && zone < kZoneCount);
    return static_cast<std::size_t>(zone) * kZoneImageWords;
}
}  // namespace

// The only place that sizes the words; the copies and views below rely on this length.
CassetteImage::CassetteImage() : words_(kImageWords, 0) {}

CassetteImage CassetteImage::formatted() {
    CassetteImage image;
    Buffers buffers;  // zero words, as after a catalog read
    assembleEmptyZoneImage(buffers);
    const auto empty = buffers.transfer().first<kZoneImageWords>();
    for (int zone = 0; zone < kZoneCount; ++zone) {
        std::copy(empty.begin(), empty.end(), image.zone(zone).begin());
    }
    return image;
}

// Exactly 330,280 bytes are enough; one fewer gives nullopt, before anything is copied.
std::optional<CassetteImage> CassetteImage::fromFileBytes(std::string_view bytes) {
    if (bytes.size() < kImageDataBytes) {
        return std::nullopt;
    }
    CassetteImage image;
    // memcpy because a string_view need not be aligned for words. No bytes are swapped: buffers.h
    // only compiles for little-endian machines.
    std::memcpy(image.words_.data(), bytes.data(), kImageDataBytes);
    return image;
}

std::span<std::uint16_t, kZoneImageWords> CassetteImage::zone(int zone) {
    return std::span<std::uint16_t, kZoneImageWords>(words_.data() + firstWordOf(zone),
                                                     kZoneImageWords);
}

std::span<const std::uint16_t, kZoneImageWords> CassetteImage::zone(int zone) const {
    return std::span<const std::uint16_t, kZoneImageWords>(words_.data() + firstWordOf(zone),
                                                           kZoneImageWords);
}

std::span<std::uint8_t, kCatalogAreaBytes> CassetteImage::catalogArea() {
    return std::span<std::uint8_t, kCatalogAreaBytes>(
        reinterpret_cast<std::uint8_t*>(words_.data() + kCatalogAreaFirstWord), kCatalogAreaBytes);
}

std::span<const std::uint8_t, kCatalogAreaBytes> CassetteImage::catalogArea() const {
    return std::span<const std::uint8_t, kCatalogAreaBytes>(
        reinterpret_cast<const std::uint8_t*>(words_.data() + kCatalogAreaFirstWord),
        kCatalogAreaBytes);
}

// Const, so the caller's catalog area keeps its bytes 30..31 even though decoding clears them.
ZoneNames CassetteImage::names() const {
    // The catalog read zeroes bytes 30..31 of each entry in place; do that on a copy.
    std::array<std::uint8_t, kCatalogAreaBytes> copy;
    std::copy(catalogArea().begin(), catalogArea().end(), copy.begin());
    return decodeCatalog(copy.data());
}

void CassetteImage::setNames(const ZoneNames& names) {
    encodeCatalog(names, catalogArea().data());
}

std::string CassetteImage::fileBytes(const ZoneNames& listingNames) const {
    std::string bytes(reinterpret_cast<const char*>(words_.data()), kImageDataBytes);
    bytes += catalogListing(listingNames);
    return bytes;
}

// A file with nothing after the data passes, and so does one too short to be an image: true says
// nothing about the data itself. Only the heading is compared, not the names below it.
bool hasOnlyListingAfterData(std::string_view fileBytes) {
    if (fileBytes.size() <= kImageDataBytes) {
        return true;
    }
    return fileBytes.substr(kImageDataBytes).starts_with(catalogListingHeading());
}

}  // namespace zmu
