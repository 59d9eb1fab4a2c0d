#include "codec/zone_checksum.h"

namespace zmu {

std::uint16_t zoneChecksum(std::span<const std::uint16_t, kChecksumWords> frameWords) {
    std::uint32_t sum = 0;
    for (std::uint16_t word : frameWords) {
        sum = ((sum >> 1) | ((sum & 1u) << 15)) + word;
        // End-around carry: the carry out of bit 15 comes back in at bit 0. It cannot carry again.
        if (sum > 0xFFFFu) {
            sum = (sum + 1u) & 0xFFFFu;
        }
    }
    return static_cast<std::uint16_t>(sum);
}

}  // namespace zmu
