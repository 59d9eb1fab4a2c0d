// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/archived_zone_text.h"

#include <array>
#include <cstring>

#include "codec/zone_program_text.h"

namespace zmu {

std::vector<std::string> archivedZoneText(std::span<const std::uint8_t, kZoneImageBytes> image,
                                          DecodeView view) {
    // The words in the byte order of the image file, which is the order they have in memory.
    std::array<std::uint16_t, kZoneImageWords> words{};
    std::memcpy(words.data(), image.data(), image.size());
    return zoneProgramText(words, view);
}

}  // namespace zmu
