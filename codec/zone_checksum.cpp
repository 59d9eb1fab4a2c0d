// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/zone_checksum.h"

#include <array>
#include <cstddef>

namespace zmu {

namespace {

// Word i of n is rotated right (n - 1 - i) times in all, so words 16 apart are rotated alike.
constexpr std::size_t kRotations = 16;
static_assert(kChecksumWords % kRotations == 0);

// Reduces x to 16 bits modulo 0xFFFF, as end-around carry does: only 0 gives 0, and any other
// multiple of 0xFFFF gives 0xFFFF.
constexpr std::uint32_t foldCarries(std::uint32_t x) {
    x = (x & 0xFFFFu) + (x >> 16);
    return (x & 0xFFFFu) + (x >> 16);
}

constexpr std::uint32_t rotateRight(std::uint32_t x16, std::size_t by) {
    return by == 0 ? x16 : ((x16 >> by) | (x16 << (16 - by))) & 0xFFFFu;
}

}  // namespace

// Rotating a 16-bit word right by one is multiplying it by the inverse of 2 modulo 0xFFFF, and
// adding with end-around carry is adding modulo 0xFFFF. So the running sum is, modulo 0xFFFF, the
// sum of each word rotated right as often as words follow it: words are summed per rotation with
// no dependency from one word to the next, and each of the 16 sums is rotated once at the end.
// Folding the carries keeps apart what the running sum keeps apart: it is 0 only while every word
// so far was 0, and 0xFFFF for any other sum that is 0 modulo 0xFFFF.
std::uint16_t zoneChecksum(std::span<const std::uint16_t, kChecksumWords> frameWords) {
    std::array<std::uint32_t, kRotations> sums{};  // at most 125 words each: no overflow
    for (std::size_t block = 0; block < kChecksumWords; block += kRotations) {
        for (std::size_t j = 0; j < kRotations; ++j) {
            sums[j] += frameWords[block + j];
        }
    }
    std::uint32_t total = 0;
    for (std::size_t j = 0; j < kRotations; ++j) {
        // Word block + j has kChecksumWords - 1 - block - j words after it; block is a multiple
        // of 16.
        const std::size_t rotation = (kChecksumWords - 1 - j) % kRotations;
        total += rotateRight(foldCarries(sums[j]), rotation);
    }
    return static_cast<std::uint16_t>(foldCarries(total));
}

}  // namespace zmu
