// SPDX-License-Identifier: GPL-3.0-or-later
// One word of an NC-31 program: a control word and a value word.
#pragma once

#include <cstdint>

namespace zmu {

struct Frame {
    std::uint16_t control = 0x8000;
    std::uint16_t value = 0x0000;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// Control word bits.
inline constexpr std::uint16_t kEndOfSentenceBit = 0x8000;
inline constexpr std::uint16_t kRelativeBit = 0x4000;
inline constexpr std::uint16_t kNegativeChamferBit = 0x2000;
inline constexpr std::uint16_t kPositiveChamferBit = 0x1000;
inline constexpr std::uint16_t kRapidTraverseBits = 0x3000;
inline constexpr std::uint16_t kAddressCodeMask = 0x0F00;
inline constexpr std::uint16_t kValueHighMask = 0x00FF;

// What every writer of an empty frame writes: a one-frame sentence of its own.
inline constexpr Frame kEmptyFrame{0x8000, 0x0000};

enum class ValueReading { None, Binary, Bcd };

// The small readers below are inline and constexpr: the decoder calls them for every frame and
// builds its tables from them at compile time.

// Address code 0..15 (control word bits 8-11).
constexpr int addressCode(std::uint16_t control) {
    return (control & kAddressCodeMask) >> 8;
}

// Control word exactly 0x0000 or 0x8000, whatever the value word.
constexpr bool isEmptyFrame(Frame frame) {
    return (frame.control & ~kEndOfSentenceBit) == 0;
}

// X, U, Z, W, P, F read binary; G, M, S, T read BCD; the rest have no value.
constexpr ValueReading readingOf(int addressCode) {
    switch (addressCode) {
        case 1:
        case 2:
        case 7:
        case 8:
            return ValueReading::Binary;
        case 3:
        case 4:
        case 5:
        case 6:
            return ValueReading::Bcd;
        default:
            return ValueReading::None;
    }
}

// Address code 0 or 9-15 with a control word other than 0x0000 and 0x8000.
constexpr bool isUnrecognisedFrame(Frame frame) {
    return !isEmptyFrame(frame) && readingOf(addressCode(frame.control)) == ValueReading::None;
}

// Address letter for a recognised code ('U' and 'W' when the relative bit goes with codes 1 and 2);
// '\0' for codes without a letter.
constexpr char addressLetter(std::uint16_t control) {
    const bool relative = (control & kRelativeBit) != 0;
    switch (addressCode(control)) {
        case 1:
            return relative ? 'U' : 'X';
        case 2:
            return relative ? 'W' : 'Z';
        case 3:
            return 'G';
        case 4:
            return 'M';
        case 5:
            return 'S';
        case 6:
            return 'T';
        case 7:
            return 'P';
        case 8:
            return 'F';
        default:
            return '\0';
    }
}

// The 24-bit value field: control word bits 0-7 above the value word.
constexpr std::uint32_t valueField(Frame frame) {
    return (static_cast<std::uint32_t>(frame.control & kValueHighMask) << 16) | frame.value;
}

// The 24-bit value field as a two's-complement integer (-8388608..8388607).
constexpr std::int32_t binaryValue(Frame frame) {
    // Shifting the field's sign bit into bit 31 and back extends the sign.
    return static_cast<std::int32_t>(valueField(frame) << 8) >> 8;
}

// The six 4-bit digits of the value field, each at face value (0xA..0xF count 10..15).
constexpr std::int32_t bcdValue(Frame frame) {
    const std::uint32_t field = valueField(frame);
    std::int32_t value = 0;
    for (int digit = 5; digit >= 0; --digit) {
        value = value * 10 + static_cast<std::int32_t>((field >> (4 * digit)) & 0xFu);
    }
    return value;
}

// Stores bits 0-23 of value into the value field; the other control bits are kept.
Frame withBinaryValue(Frame frame, std::int32_t value);

}  // namespace zmu
