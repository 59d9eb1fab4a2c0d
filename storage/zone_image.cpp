#include "storage/zone_image.h"

#include <algorithm>

#include "codec/frame.h"
#include "layout/memory_map.h"

namespace zmu {

namespace {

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

void assembleZoneImage(Buffers& buffers) {
    auto image = buffers.transfer();
    auto parsed = buffers.parse();
    std::copy(parsed.begin(), parsed.begin() + kChecksumWord, image.begin());
    buffers.ZoneChecksum(0);
    image[kChecksumWord] = buffers.lastChecksum();
    setFixedWords(image);
}

}  // namespace zmu
