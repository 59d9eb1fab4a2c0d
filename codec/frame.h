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

// Address code 0..15 (control word bits 8-11).
int addressCode(std::uint16_t control);
// Control word exactly 0x0000 or 0x8000, whatever the value word.
bool isEmptyFrame(Frame frame);
// Address code 0 or 9-15 with a control word other than 0x0000 and 0x8000.
bool isUnrecognisedFrame(Frame frame);
// X, U, Z, W, P, F read binary; G, M, S, T read BCD; the rest have no value.
ValueReading readingOf(int addressCode);
// Address letter for a recognised code ('U' and 'W' when the relative bit goes with codes 1 and 2);
// '\0' for codes without a letter.
char addressLetter(std::uint16_t control);

// The 24-bit value field as a two's-complement integer (-8388608..8388607).
std::int32_t binaryValue(Frame frame);
// The six 4-bit digits of the value field, each at face value (0xA..0xF count 10..15).
std::int32_t bcdValue(Frame frame);

// Stores bits 0-23 of value into the value field; the other control bits are kept.
Frame withBinaryValue(Frame frame, std::int32_t value);

}  // namespace zmu
