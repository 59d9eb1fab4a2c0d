// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/buffers.h"

#include <cstddef>

#include "codec/zone_checksum.h"

namespace zmu {

bool Buffers::ZoneChecksum(int start) {
    // The checksum reads 2000 words and compares with the one after them.
    constexpr int kWordsRead = kChecksumWords + 1;
    if (start < 0 || start > static_cast<int>(words_.size()) - kWordsRead) {
        return false;
    }
    const auto first = static_cast<std::size_t>(start);
    lastChecksum_ = zoneChecksum(
        std::span<const std::uint16_t, kChecksumWords>(words_.data() + first, kChecksumWords));
    return lastChecksum_ == words_[first + kChecksumWords];
}

}  // namespace zmu
