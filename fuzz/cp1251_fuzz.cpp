// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251 both ways on any bytes: every byte string survives the trip through UTF-8, any
// UTF-8 input gives one byte per character, and a string upper-cases as its bytes do one by one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/cp1251.h"
#include "fuzz/fuzz_check.h"

namespace {

using zmu::fuzz::check;

// Well-formed UTF-8 of characters in the Basic Multilingual Plane, the only ones the code page has.
bool isWellFormedUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        if ((length == 3 && codePoint < 0x800) || (codePoint >= 0xD800 && codePoint < 0xE000)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Bytes as Windows-1251.
    const std::string utf8 = zmu::cp1251::toUtf8(bytes);
    check(isWellFormedUtf8(utf8), "decoding gives well-formed UTF-8");
    check(zmu::cp1251::fromUtf8(utf8) == bytes, "every byte string comes back from UTF-8");
    const std::string upper = zmu::cp1251::toUpper(bytes);
    check(upper.size() == bytes.size(), "upper-casing keeps the length");
    for (std::size_t i = 0; i < upper.size(); ++i) {
        // The string runs ASCII eight bytes at a time: it must agree with the byte's own capital.
        check(upper[i] == zmu::cp1251::toUpper(bytes[i]), "a string upper-cases byte by byte");
    }
    check(zmu::cp1251::toUpper(upper) == upper, "upper-casing twice changes nothing more");

    // Bytes as UTF-8 typed by the user.
    const std::string encoded = zmu::cp1251::fromUtf8(bytes);
    check(encoded.size() <= bytes.size(), "encoding gives at most one byte per input byte");
    check(zmu::cp1251::fromUtf8(zmu::cp1251::toUtf8(encoded)) == encoded,
          "encoded text survives the trip back through UTF-8");
    if (isWellFormedUtf8(bytes)) {
        const auto trailBytes = static_cast<std::size_t>(
            std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0xC0) == 0x80; }));
        check(encoded.size() == bytes.size() - trailBytes, "one byte for each character");
    }
    if (isWellFormedUtf8(bytes) && encoded.find('\x1A') == std::string::npos) {
        check(zmu::cp1251::toUtf8(encoded) == bytes,
              "text of the code page's characters comes back as it was typed");
    }
    return 0;
}
