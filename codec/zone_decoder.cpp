#include "codec/zone_decoder.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "codec/frame.h"

namespace zmu {

namespace {

constexpr std::int64_t kSlotWords = 2002;
constexpr std::size_t kMaxNumberLength = 11;  // "-2147483648"
// Prefix "#\"", letter, number, separator "* ".
constexpr std::size_t kMaxFrameTextLength = 2 + 1 + kMaxNumberLength + 2;
// " N", frame index, three spaces.
constexpr std::size_t kMaxLineStartLength = 2 + kMaxNumberLength + 3;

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

char* writeNumber(char* out, std::int32_t number) {
    return std::to_chars(out, out + kMaxNumberLength, number).ptr;
}

void appendUnrecognisedLine(std::string& out, std::uint16_t control) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char text[] = {kHex[(control >> 12) & 0xF], kHex[(control >> 8) & 0xF],
                         kHex[(control >> 4) & 0xF], kHex[control & 0xF]};
    out.append(text, sizeof text);
    out.append("  ?????");
}

// Frame text of a recognised frame: prefix, letter and number, nothing between them.
char* writeFrameText(char* out, Frame frame) {
    const std::uint16_t control = frame.control;
    if ((control & kRapidTraverseBits) == kRapidTraverseBits) {
        *out++ = '#';
    } else if ((control & kPositiveChamferBit) != 0) {
        *out++ = '>';
    } else if ((control & kNegativeChamferBit) != 0) {
        *out++ = '<';
    }
    // X and Z show the relative bit through their letters U and W.
    if ((control & kRelativeBit) != 0 && (control & kAddressCodeMask) > 0x0200) {
        *out++ = '"';
    }
    *out++ = addressLetter(control);
    const bool bcd = readingOf(addressCode(control)) == ValueReading::Bcd;
    return writeNumber(out, bcd ? bcdValue(frame) : binaryValue(frame));
}

// Collects lines as separate strings.
struct LineList {
    std::vector<std::string>& lines;
    void add(std::string_view line) { lines.emplace_back(line); }
};

// Collects lines as one text, CR LF after each.
struct LineText {
    std::string& text;
    void add(std::string_view line) {
        text.append(line);
        text.append("\r\n");
    }
};

template <typename Sink>
void decodeInto(std::span<const std::uint16_t> words, int frameCount, int slot, DecodeView view,
                Sink& sink) {
    const int count = readableFrames(words, frameCount, slot);
    const std::uint16_t* frameWords =
        count > 0 ? words.data() + static_cast<std::int64_t>(slot) * kSlotWords : nullptr;
    const auto frameAt = [frameWords](int i) {
        return Frame{frameWords[2 * i], frameWords[2 * i + 1]};
    };
    const bool allFrames = view == DecodeView::AllFrames;

    std::string line;
    std::string unrecognised;
    line.reserve(kMaxLineStartLength + kMaxFrameTextLength * 16);
    unrecognised.reserve(16);

    sink.add("%0");
    int i = 0;
    while (i < count) {
        if (!allFrames && isEmptyFrame(frameAt(i))) {
            ++i;
            continue;
        }
        char lineStart[kMaxLineStartLength] = {' ', 'N'};
        char* startEnd = writeNumber(lineStart + 2, i);
        *startEnd++ = ' ';
        *startEnd++ = ' ';
        *startEnd++ = ' ';
        line.assign(lineStart, startEnd);
        bool lineGoesOn = true;
        while (lineGoesOn && i < count) {
            const Frame frame = frameAt(i);
            char text[kMaxFrameTextLength];
            char* textEnd = text;
            if (isUnrecognisedFrame(frame)) {
                unrecognised.clear();
                appendUnrecognisedLine(unrecognised, frame.control);
                sink.add(unrecognised);
            } else if (!isEmptyFrame(frame)) {
                textEnd = writeFrameText(text, frame);
            }
            if ((frame.control & kEndOfSentenceBit) != 0) {
                lineGoesOn = false;
            } else if (allFrames) {
                *textEnd++ = '*';
                lineGoesOn = false;
            }
            *textEnd++ = ' ';
            line.append(text, textEnd);
            ++i;
        }
        sink.add(line);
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
