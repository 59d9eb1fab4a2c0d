// SPDX-License-Identifier: GPL-3.0-or-later
// A zone filled with a lathe program of the usual kind, and program text with the usual slips, as
// inputs that the codec benchmarks and the reference comparison share.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/frame.h"

namespace zmu::sample {

inline constexpr int kZoneFrames = 1000;

namespace detail {

struct Writer {
    std::vector<std::uint16_t>& words;
    int next = 0;

    bool full() const { return next >= kZoneFrames; }

    // One frame of code with a binary or BCD value; the caller sets the end of its sentence.
    void put(std::uint16_t control, std::uint16_t value) {
        if (full()) {
            return;
        }
        words[static_cast<std::size_t>(2 * next)] = control;
        words[static_cast<std::size_t>(2 * next + 1)] = value;
        ++next;
    }
    void binary(int code, std::int32_t value, std::uint16_t flags = 0) {
        Frame frame{static_cast<std::uint16_t>(flags | (code << 8)), 0};
        frame = withBinaryValue(frame, value);
        put(frame.control, frame.value);
    }
    void bcd(int code, std::uint32_t decimal, std::uint16_t flags = 0) {
        std::uint32_t field = 0;
        for (int k = 0; k < 6 && decimal != 0; ++k, decimal /= 10) {
            field |= (decimal % 10) << (4 * k);
        }
        put(static_cast<std::uint16_t>(flags | (code << 8) | (field >> 16)),
            static_cast<std::uint16_t>(field & 0xFFFF));
    }
    void endSentence() {
        if (next > 0) {
            words[static_cast<std::size_t>(2 * (next - 1))] |= kEndOfSentenceBit;
        }
    }
};

}  // namespace detail

// 1000 frames of turning: tool changes, spindle starts, rapid and chamfered moves, relative moves,
// feed cycles of five frames (G77* X* Z* F* P), with values of a part of a few hundred millimetres.
// No frame is empty, so the all-frames view gives 1002 lines. The same zone every time.
inline std::vector<std::uint16_t> turningZone() {
    std::vector<std::uint16_t> words(2 * kZoneFrames, 0);
    detail::Writer out{words};
    std::mt19937 rng(12357);
    const auto pick = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    while (!out.full()) {
        switch (pick(0, 9)) {
            case 0:  // tool change, spindle, coolant
                out.bcd(6, static_cast<std::uint32_t>(pick(1, 8)));
                out.endSentence();
                out.bcd(5, static_cast<std::uint32_t>(pick(1, 40) * 50));
                out.endSentence();
                out.bcd(4, pick(0, 1) == 0 ? 3 : 8);
                break;
            case 1:  // rapid traverse
                out.binary(pick(1, 2), pick(-5000, 30000), kRapidTraverseBits);
                break;
            case 2:  // chamfer
                out.binary(pick(1, 2), pick(100, 3000),
                           pick(0, 1) == 0 ? kPositiveChamferBit : kNegativeChamferBit);
                break;
            case 3:  // relative move
                out.binary(pick(1, 2), pick(-2000, 2000), kRelativeBit);
                break;
            case 4:
            case 5:  // feed cycle
                out.bcd(3, pick(0, 1) == 0 ? 77 : 78);
                out.binary(1, pick(500, 20000));
                out.binary(2, pick(-30000, -100));
                out.binary(8, pick(5, 500));
                out.binary(7, pick(10, 999));
                break;
            case 6:  // feed, then a move along each axis
                out.bcd(3, 1);
                out.binary(8, pick(5, 500));
                out.binary(2, pick(-30000, 0));
                break;
            default:  // plain moves
                out.binary(1, pick(0, 20000));
                out.endSentence();
                out.binary(2, pick(-30000, 2000));
                break;
        }
        out.endSentence();
    }
    return words;
}

// Program text with the slips an operator makes, in Windows-1251: decimal points, a tab, a
// bracket, a Cyrillic letter, a lower-case line, a comment with "%", a BCD number of seven digits,
// frames past the zone's end; with good lines between them.
inline std::vector<std::string> textWithErrors() {
    return {
        "%1",
        " N0     T1 (\xD0\xC5\xC7\xC5\xD6 1)",
        " N1     s500",
        " N2     M3",
        " N3     X2000.5 Z7",
        " N5     X1\tZ2",
        " N7     X5) Z6",
        " N9     \xD5"
        "15 Z6",  // Cyrillic capital Kha for X
        " N11    g77* x3100* z-11000* f35* p100",
        " N16    M1234567",
        "X100 (50% feed)",
        " N20    #Z17400 \"X4200 >Z1306 <X12 W-5 U7 G1 F3,5",
        "        S1.5 T2",
        "   ",
        "(a comment on its own)",
        " N990   X1 Z2 X3 Z4 X5 Z6 X7 Z8 X9 Z10 X11 Z12",
        " N995",
        " N1200  M30",
        "^",
    };
}

}  // namespace zmu::sample
