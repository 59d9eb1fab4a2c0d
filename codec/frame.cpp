#include "codec/frame.h"

namespace zmu {

namespace {

std::uint32_t valueField(Frame frame) {
    return (static_cast<std::uint32_t>(frame.control & kValueHighMask) << 16) | frame.value;
}

}  // namespace

int addressCode(std::uint16_t control) {
    return (control & kAddressCodeMask) >> 8;
}

bool isEmptyFrame(Frame frame) {
    return frame.control == 0x0000 || frame.control == 0x8000;
}

bool isUnrecognisedFrame(Frame frame) {
    if (isEmptyFrame(frame)) {
        return false;
    }
    return readingOf(addressCode(frame.control)) == ValueReading::None;
}

ValueReading readingOf(int code) {
    switch (code) {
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

char addressLetter(std::uint16_t control) {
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

std::int32_t binaryValue(Frame frame) {
    std::uint32_t field = valueField(frame);
    if ((field & 0x800000u) != 0) {
        field |= 0xFF000000u;
    }
    return static_cast<std::int32_t>(field);
}

std::int32_t bcdValue(Frame frame) {
    const std::uint32_t field = valueField(frame);
    std::int32_t value = 0;
    std::int32_t weight = 1;
    for (int digit = 0; digit < 6; ++digit) {
        value += static_cast<std::int32_t>((field >> (4 * digit)) & 0xFu) * weight;
        weight *= 10;
    }
    return value;
}

Frame withBinaryValue(Frame frame, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    frame.value = static_cast<std::uint16_t>(bits & 0xFFFFu);
    frame.control = static_cast<std::uint16_t>((frame.control & ~kValueHighMask) |
                                               ((bits >> 16) & kValueHighMask));
    return frame;
}

}  // namespace zmu
