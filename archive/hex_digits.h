// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes as lower-case hex digits, for content names and the random part of record names.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zmu::archive {

inline std::string hexDigits(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

}  // namespace zmu::archive
