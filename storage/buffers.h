// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer buffer and the parse buffer, laid out as one run of 8192 words.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

namespace zmu {

static_assert(std::endian::native == std::endian::little,
              "zone images are little-endian words; the buffers are used as bytes in place");

inline constexpr int kBufferWords = 4096;

// Every block transfer reads into or writes from the transfer buffer's start; the parser fills the
// parse buffer. A checksum may start at any word of the run (0 for the transfer buffer, 4096 for
// the parse buffer). Owned by the window for the whole run of the program.
class Buffers {
  public:
    std::span<std::uint16_t> run() { return words_; }
    std::span<const std::uint16_t> run() const { return words_; }
    std::span<std::uint16_t, kBufferWords> transfer() {
        return std::span<std::uint16_t, kBufferWords>(words_.data(), kBufferWords);
    }
    std::span<std::uint16_t, kBufferWords> parse() {
        return std::span<std::uint16_t, kBufferWords>(words_.data() + kBufferWords, kBufferWords);
    }
    // The transfer buffer as the 8192 bytes that the block transfers move.
    std::uint8_t* transferBytes() { return reinterpret_cast<std::uint8_t*>(words_.data()); }
    const std::uint8_t* transferBytes() const {
        return reinterpret_cast<const std::uint8_t*>(words_.data());
    }

    // Checksums the 2000 words from start and compares the result with the word after them.
    // lastChecksum() keeps the checksum whatever the comparison gives.
    bool ZoneChecksum(int start);
    std::uint16_t lastChecksum() const { return lastChecksum_; }

  private:
    std::array<std::uint16_t, 2 * kBufferWords> words_{};
    std::uint16_t lastChecksum_ = 0;
};

}  // namespace zmu
