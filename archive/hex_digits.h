// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes as lower-case hex digits, for content names and the random part of record names, and back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

// The bytes that hex digits (either case) spell; the digits' count must be even.
inline std::string bytesFromHex(std::string_view hex) {
    const auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(value(hex[2 * i]) * 16 + value(hex[2 * i + 1]));
    }
    return bytes;
}

// Hex digits of bytes held in a string.
inline std::string hexDigits(std::string_view bytes) {
    return hexDigits(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace zmu::archive
