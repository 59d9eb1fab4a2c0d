// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/zone_state.h"

#include <algorithm>

#include "codec/frame.h"
#include "codec/zone_checksum.h"

namespace zmu {

// Judges a zone image by its words alone. zoneState sorts it into one of three states, which
// zoneStateText names, while hasZoneImageMarks tests the fixed ones separately and ignores the
// frames.
ZoneState zoneState(std::span<const std::uint16_t, kZoneImageWords> zoneImage) {
    bool allEmpty = true;
    for (int f = 0; f < kZoneFrames && allEmpty; ++f) {
        const std::size_t word = 2 * static_cast<std::size_t>(f);
        allEmpty = isEmptyFrame(Frame{zoneImage[word], zoneImage[word + 1]});
    }
    // Emptiness is settled before the checksum, because a formatted zone has 0x8000 in its
    // checksum word without any sum being computed.
    if (allEmpty) {
        return ZoneState::Empty;
    }
    const std::uint16_t sum = zoneChecksum(zoneImage.first<kChecksumWords>());
    return sum == zoneImage[kChecksumWord] ? ZoneState::Ok : ZoneState::ChecksumMismatch;
}

std::string_view zoneStateText(ZoneState state) {
    switch (state) {
        case ZoneState::Empty:
            return "empty";
        case ZoneState::Ok:
            return "ok";
        case ZoneState::ChecksumMismatch:
            return "checksum mismatch";
    }
    return "";
}

bool hasZoneImageMarks(std::span<const std::uint16_t, kZoneImageWords> zoneImage) {
    // The end iterator is exclusive, so the + 1 brings word 2023 into the test.
    return std::all_of(zoneImage.begin() + kOnesFirstWord, zoneImage.begin() + kOnesLastWord + 1,
                       [](std::uint16_t word) { return word == 1; });
}

}  // namespace zmu
