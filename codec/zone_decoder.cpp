// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/zone_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "codec/frame.h"
#include "codec/text_lines.h"

namespace zmu {

namespace {

constexpr std::int64_t kSlotWords = 2002;
constexpr std::size_t kMaxNumberLength = 11;  // "-2147483648"
// Prefix "#\"", letter, number, separator "* ".
constexpr std::size_t kMaxFrameTextLength = 2 + 1 + kMaxNumberLength + 2;
// " N", frame index, three spaces.
constexpr std::size_t kMaxLineStartLength = 2 + kMaxNumberLength + 3;
// Four hexadecimal digits and "  ?????".
constexpr std::size_t kUnrecognisedLineLength = 4 + 7;

// How many frames can be read without going past the words given.
int readableFrames(std::span<const std::uint16_t> words, int frameCount, int slot) {
    if (frameCount <= 0 || slot < 0) {
        return 0;
    }
    const std::int64_t first = static_cast<std::int64_t>(slot) * kSlotWords;
    const auto size = static_cast<std::int64_t>(words.size());
    if (first >= size) {
        return 0;
    }
    return static_cast<int>(std::min<std::int64_t>(frameCount, (size - first) / 2));
}

// What the upper byte of a control word says about the frame's text: its prefix and letter, and
// how its number reads. Looked up once per frame instead of testing the bits one by one.
struct FrameStyle {
    std::array<char, 3> text{};  // prefix and letter, at most "#\"G"
    std::uint8_t length = 0;
    ValueReading reading = ValueReading::None;  // None: no letter, the frame has no text
};

constexpr FrameStyle styleOf(std::uint16_t control) {
    FrameStyle style;
    style.reading = readingOf(addressCode(control));
    if (style.reading == ValueReading::None) {
        return style;
    }
    const auto put = [&style](char c) { style.text[style.length++] = c; };
    if ((control & kRapidTraverseBits) == kRapidTraverseBits) {
        put('#');
    } else if ((control & kPositiveChamferBit) != 0) {
        put('>');
    } else if ((control & kNegativeChamferBit) != 0) {
        put('<');
    }
    // X and Z show the relative bit through their letters U and W.
    if ((control & kRelativeBit) != 0 && (control & kAddressCodeMask) > 0x0200) {
        put('"');
    }
    put(addressLetter(control));
    return style;
}

constexpr std::array<FrameStyle, 256> kStyles = [] {
    std::array<FrameStyle, 256> styles{};
    for (std::size_t high = 0; high < styles.size(); ++high) {
        styles[high] = styleOf(static_cast<std::uint16_t>(high << 8));
    }
    return styles;
}();

// "00" to "99", for writing two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

int decimalLength(std::uint32_t n) {
    int length = 1;
    for (; n >= 10000; n /= 10000) {
        length += 4;
    }
    return length + (n >= 10) + (n >= 100) + (n >= 1000);
}

// Decimal, no leading zeros, "-" for a negative number; returns the end of what it wrote.
char* writeNumber(char* out, std::int32_t number) {
    auto n = static_cast<std::uint32_t>(number);
    if (number < 0) {
        *out++ = '-';
        n = 0u - n;
    }
    char* end = out + decimalLength(n);
    char* p = end;
    while (n >= 100) {
        p -= 2;
        std::memcpy(p, &kDigitPairs[2 * (n % 100)], 2);
        n /= 100;
    }
    if (n >= 10) {
        std::memcpy(p - 2, &kDigitPairs[2 * n], 2);
    } else {
        p[-1] = static_cast<char>('0' + n);
    }
    return end;
}

char* writeUnrecognisedLine(char* out, std::uint16_t control) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    *out++ = kHex[(control >> 12) & 0xF];
    *out++ = kHex[(control >> 8) & 0xF];
    *out++ = kHex[(control >> 4) & 0xF];
    *out++ = kHex[control & 0xF];
    std::memcpy(out, "  ?????", 7);
    return out + 7;
}

// Collects lines as separate strings.
struct LineList {
    std::vector<std::string>& lines;
    void add(std::string_view line) { lines.emplace_back(line); }
};

// Collects lines as one text, CR LF after each.
struct LineText {
    std::string& text;
    void add(std::string_view line) { appendTextLine(text, line); }
};

// Each line is written into one buffer, large enough for a sentence of every frame, and handed to
// the sink whole: no string is built a piece at a time.
template <typename Sink>
void decodeInto(std::span<const std::uint16_t> words, int frameCount, int slot, DecodeView view,
                Sink& sink) {
    const int count = readableFrames(words, frameCount, slot);
    const std::uint16_t* frameWords =
        count > 0 ? words.data() + static_cast<std::int64_t>(slot) * kSlotWords : nullptr;
    const bool allFrames = view == DecodeView::AllFrames;
    const std::size_t bufferSize =
        kMaxLineStartLength + kMaxFrameTextLength * static_cast<std::size_t>(allFrames ? 1 : count);
    const std::unique_ptr<char[]> buffer(new char[bufferSize]);

    sink.add("%0");
    int i = 0;
    while (i < count) {
        if (!allFrames && isEmptyFrame({frameWords[2 * i], 0})) {
            ++i;
            continue;
        }
        char* const line = buffer.get();
        char* out = line;
        *out++ = ' ';
        *out++ = 'N';
        out = writeNumber(out, i);
        std::memcpy(out, "   ", 3);
        out += 3;
        bool lineGoesOn = true;
        while (lineGoesOn && i < count) {
            const Frame frame{frameWords[2 * i], frameWords[2 * i + 1]};
            const FrameStyle& style = kStyles[frame.control >> 8];
            if (style.reading != ValueReading::None) {
                std::memcpy(out, style.text.data(), style.text.size());
                out += style.length;
                out = writeNumber(
                    out, style.reading == ValueReading::Bcd ? bcdValue(frame) : binaryValue(frame));
            } else if (!isEmptyFrame(frame)) {
                // An unrecognised frame has its own line, ahead of its sentence's.
                char text[kUnrecognisedLineLength];
                sink.add(std::string_view(text, writeUnrecognisedLine(text, frame.control)));
            }
            if ((frame.control & kEndOfSentenceBit) != 0) {
                lineGoesOn = false;
            } else if (allFrames) {
                *out++ = '*';
                lineGoesOn = false;
            }
            *out++ = ' ';
            ++i;
        }
        sink.add(std::string_view(line, static_cast<std::size_t>(out - line)));
    }
    sink.add("^");
}

}  // namespace

std::vector<std::string> decodeZone(std::span<const std::uint16_t> words, int frameCount, int slot,
                                    DecodeView view) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(readableFrames(words, frameCount, slot)) + 2);
    LineList sink{lines};
    decodeInto(words, frameCount, slot, view, sink);
    return lines;
}

std::string decodeZoneText(std::span<const std::uint16_t> words, int frameCount, int slot,
                           DecodeView view) {
    std::string text;
    text.reserve(static_cast<std::size_t>(readableFrames(words, frameCount, slot)) *
                     (kMaxLineStartLength + kMaxFrameTextLength) +
                 8);
    LineText sink{text};
    decodeInto(words, frameCount, slot, view, sink);
    return text;
}

}  // namespace zmu
