// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a check that stops the run with a message, and the frames that a
// zone read's text gives back exactly when parsed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "codec/frame.h"

namespace zmu::fuzz {

// A property that does not hold is a finding: libFuzzer keeps the input that made it fail.
inline void check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property does not hold: %s\n", property);
        std::abort();
    }
}

// The nearest frame whose text in the all-frames view parses back to the same two words: an
// empty frame carries no value, an unrecognised address code has no text (its line is rejected),
// and a G, M, S or T value shows each of its six digits at face value, so only digits 0-9 return.
inline Frame faithfulFrame(Frame frame) {
    if (isEmptyFrame(frame)) {
        return Frame{frame.control, 0};
    }
    if (isUnrecognisedFrame(frame)) {
        const int code = 1 + addressCode(frame.control) % 8;
        frame.control = static_cast<std::uint16_t>((frame.control & ~kAddressCodeMask) | code << 8);
    }
    if (readingOf(addressCode(frame.control)) == ValueReading::Bcd) {
        std::uint32_t field =
            static_cast<std::uint32_t>(frame.control & kValueHighMask) << 16 | frame.value;
        for (int digit = 0; digit < 6; ++digit) {
            const std::uint32_t shift = 4 * static_cast<std::uint32_t>(digit);
            const std::uint32_t value = (field >> shift) & 0xF;
            field = (field & ~(0xFu << shift)) | (value % 10) << shift;
        }
        frame.value = static_cast<std::uint16_t>(field & 0xFFFF);
        frame.control =
            static_cast<std::uint16_t>((frame.control & ~kValueHighMask) | (field >> 16));
    }
    return frame;
}

}  // namespace zmu::fuzz
