// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/zone_image.h"

#include <algorithm>

#include "codec/frame.h"
#include "layout/memory_map.h"

namespace zmu {

namespace {

// Builds zone images in place in the transfer buffer. assembleZoneImage takes its frames from the
// parse buffer and assembleEmptyZoneImage repeats the empty frame; both finish with setFixedWords.
// Neither touches the words around the run of ones, which keepZoneOwnWords fills from the zone's
// last block.
void setFixedWords(std::span<std::uint16_t, kBufferWords> image) {
    image[kWord2001] = 0;
    std::fill(image.begin() + kOnesFirstWord, image.begin() + kOnesLastWord + 1, 1);
}

}  // namespace

void assembleEmptyZoneImage(Buffers& buffers) {
    auto image = buffers.transfer();
    // 1001 pairs: the last one puts 0x8000 into the checksum word and 0 into word 2001.
    for (int i = 0; i <= kZoneFrames; ++i) {
        image[2 * i] = kEmptyFrame.control;
        image[2 * i + 1] = kEmptyFrame.value;
    }
    setFixedWords(image);
}

void keepZoneOwnWords(Buffers& buffers, std::span<const std::uint8_t, kBlockBytes> zoneLastBlock) {
    // The block's first word, numbered within the zone: 15 * 256 / 2 = 1920, so word 2002 starts
    // at byte 164 of the block.
    constexpr int kFirstWordOfBlock = kZoneLastBlock * kBlockBytes / 2;
    auto image = buffers.transfer();
    const auto keep = [&](int first, int last) {
        for (int word = first; word <= last; ++word) {
            const std::size_t at = 2 * static_cast<std::size_t>(word - kFirstWordOfBlock);
            // The low byte of each word comes first.
            image[static_cast<std::size_t>(word)] =
                static_cast<std::uint16_t>(zoneLastBlock[at] | (zoneLastBlock[at + 1] << 8));
        }
    };
    keep(kWord2001 + 1, kOnesFirstWord - 1);       // 2002..2010
    keep(kOnesLastWord + 1, kZoneImageWords - 1);  // 2024..2047
}

void assembleZoneImage(Buffers& buffers) {
    auto image = buffers.transfer();
    auto parsed = buffers.parse();
    std::copy(parsed.begin(), parsed.begin() + kChecksumWord, image.begin());
    buffers.ZoneChecksum(0);
    image[kChecksumWord] = buffers.lastChecksum();
    setFixedWords(image);
}

}  // namespace zmu
