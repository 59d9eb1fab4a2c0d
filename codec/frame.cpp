// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/frame.h"

namespace zmu {

// Splits the low 24 bits of value over both words and drops the top byte: -1 stores 0xFFFF and
// 0xFF.
Frame withBinaryValue(Frame frame, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    frame.value = static_cast<std::uint16_t>(bits & 0xFFFFu);
    frame.control = static_cast<std::uint16_t>((frame.control & ~kValueHighMask) |
                                               ((bits >> 16) & kValueHighMask));
    return frame;
}

}  // namespace zmu
