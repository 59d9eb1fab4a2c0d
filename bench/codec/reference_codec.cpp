// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/codec/reference_codec.h"

#include <algorithm>
#include <cstdio>

#include "codec/cp1251.h"
#include "codec/program_parser.h"

namespace zmu::reference {

namespace {

// Turns a zone's words into program text and back, and computes their checksum, in plain loops
// without tables. A frame is two words: the control word holds the end-of-sentence bit 0x8000,
// mark bits, a letter code in bits 8 to 11 and the number's top 8 bits, and the value word holds
// its low 16 bits. decodeZone walks the frames and has frameText write those with a letter;
// parseProgramText splits lines with tokensOf and has encodeToken build the same layout. No state
// is kept between calls.
const std::int64_t kSlotWords = 2002;
const std::size_t kZoneFrames = 1000;
// Words beyond this count in a longer parse buffer are left untouched.
const std::size_t kParseBufferWords = 4096;

// ---- Decoder ----

std::int32_t binaryReading(std::uint32_t field) {
    // Bit 23 is the sign of the 24-bit number: 0xFFFFFB is 16777211 as it stands and -5 after the
    // subtraction.
    if ((field & 0x800000u) != 0) {
        return static_cast<std::int32_t>(field) - 16777216;
    }
    return static_cast<std::int32_t>(field);
}

// Reads each 4-bit group as a decimal digit, lowest first: 0x000077 gives 7 + 70 = 77. A group
// above 9 is not refused but counted at its weight, so 0x00001A gives 10 + 10 = 20.
std::int32_t bcdReading(std::uint32_t field) {
    std::int32_t value = 0;
    std::int32_t weight = 1;
    for (int k = 0; k < 6; ++k) {
        value += static_cast<std::int32_t>((field >> (4 * k)) & 0xFu) * weight;
        weight *= 10;
    }
    return value;
}

// Compares the whole control word, so a frame with mark or number bits but no letter is not empty,
// and decodeZone lists it as unrecognised. The value word plays no part.
bool isEmpty(std::uint16_t control) {
    return control == 0x0000 || control == 0x8000;
}

// The range must match the cases in frameText, whose default writes no letter and no number.
bool hasLetter(std::uint16_t control) {
    const int code = (control >> 8) & 0xF;
    return code >= 1 && code <= 8;
}

std::string unrecognisedLine(std::uint16_t control) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", control);
    return std::string(hex) + "  ?????";
}

// Prefix, letter and number of a frame that has a letter.
std::string frameText(std::uint16_t control, std::uint16_t value) {
    std::string text;
    // Must be tested before the single bits, or 0x3000 would be taken for 0x1000 and print '>'.
    if ((control & 0x3000) == 0x3000) {
        text += '#';
    } else if ((control & 0x1000) != 0) {
        text += '>';
    } else if ((control & 0x2000) != 0) {
        text += '<';
    }
    const bool relative = (control & 0x4000) != 0;
    // X and Z show the relative bit by becoming U and W, so only codes above 2 need the quote:
    // 0x4100 prints U, while 0x4300 prints a quote and G.
    if (relative && (control & 0x0F00) > 0x0200) {
        text += '"';
    }
    // Control 0x81FF with value 0xFFFB gives 0xFFFFFB, which the X case prints as X-5.
    const std::uint32_t field = (static_cast<std::uint32_t>(control & 0x00FF) << 16) | value;
    switch ((control >> 8) & 0xF) {
        case 1:
            text += relative ? 'U' : 'X';
            text += std::to_string(binaryReading(field));
            break;
        case 2:
            text += relative ? 'W' : 'Z';
            text += std::to_string(binaryReading(field));
            break;
        case 3:
            text += 'G';
            text += std::to_string(bcdReading(field));
            break;
        case 4:
            text += 'M';
            text += std::to_string(bcdReading(field));
            break;
        case 5:
            text += 'S';
            text += std::to_string(bcdReading(field));
            break;
        case 6:
            text += 'T';
            text += std::to_string(bcdReading(field));
            break;
        case 7:
            text += 'P';
            text += std::to_string(binaryReading(field));
            break;
        case 8:
            text += 'F';
            text += std::to_string(binaryReading(field));
            break;
        default:
            break;
    }
    return text;
}

// ---- Parser ----

std::string trimmed(const std::string& line) {
    std::size_t first = 0;
    std::size_t last = line.size();
    // The cast matters where char is signed: letters above 0x7F would be negative, pass as below
    // 32 and be trimmed away.
    while (first < last && static_cast<unsigned char>(line[first]) <= 32) {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(line[last - 1]) <= 32) {
        --last;
    }
    return line.substr(first, last - first);
}

std::vector<std::string> tokensOf(const std::string& text) {
    // Starts with one empty token, so the result has a first element even for empty text;
    // parseProgramText reads tokens[0] without checking the size.
    std::vector<std::string> tokens(1);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        // The rest of the line is a comment and is dropped.
        if (c == '(') {
            break;
        }
        if (c == ' ') {
            // Only the last space of a run opens a token, so "N5   X100" gives "N5" and "X100"
            // with nothing between them.
            if (k + 1 < text.size() && text[k + 1] == ' ') {
                continue;
            }
            tokens.emplace_back();
            continue;
        }
        tokens.back() += c;
    }
    return tokens;
}

// Takes digits only, with no sign or space. Empty text would give 0. A failure throws
// ConversionError, which parseProgramText lets through, leaving the buffer as far as it was
// filled.
std::int64_t strictInteger(const std::string& text) {
    std::int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            throw ConversionError("'" + text + "' is not a valid integer value");
        }
        number = number * 10 + (c - '0');
        // Checked after each digit, so the 64-bit sum cannot overflow however long the text is.
        if (number > 2147483647) {
            throw ConversionError("'" + text + "' is not a valid integer value");
        }
    }
    return number;
}

// The defaults are an empty frame that ends its sentence, which is also what an empty token
// becomes.
struct TokenFrame {
    std::uint16_t control = 0x8000;
    std::uint16_t value = 0x0000;
    bool rejected = false;
};

// Reads the token from right to left, so the number is complete when its letter is reached.
// "X1234" gathers 1234 and the X stores control 0x8100 and value 0x04D2; "G77" gathers the digits
// as 0x77 and gives 0x8300 and 0x0077. Both forms are gathered side by side because the letter
// that chooses between them comes last.
TokenFrame encodeToken(const std::string& token) {
    TokenFrame frame;
    std::uint32_t bcd = 0;
    std::uint32_t binary = 0;  // two's complement, wrapping
    std::uint32_t weight = 1;  // 10^q, wrapping
    int q = 0;
    bool tooManyDigits = false;
    // Keeps the low 24 bits of the number and cuts off the rest without rejecting the token:
    // X16777217 stores 1.
    const auto storeBinary = [&](std::uint16_t code) {
        frame.control |= code;
        frame.value = static_cast<std::uint16_t>(binary & 0xFFFFu);
        frame.control |= static_cast<std::uint16_t>((binary >> 16) & 0xFFu);
    };
    const auto storeBcd = [&](std::uint16_t code) {
        // Six digits fill the 24 bits. A seventh that is not zero would spill into the letter
        // code, so S1000000 is rejected while S0000001 passes.
        if (tooManyDigits) {
            return false;
        }
        frame.control |= code;
        frame.value = static_cast<std::uint16_t>(bcd & 0xFFFFu);
        frame.control |= static_cast<std::uint16_t>(bcd >> 16);
        return true;
    };
    for (std::size_t k = token.size(); k-- > 0;) {
        const char c = token[k];
        bool accepted = true;
        switch (c) {
            case '"':
                frame.control |= 0x4000;
                break;
            case '#':
                frame.control |= 0x3000;
                break;
            case '*':
                // Clears the end-of-sentence bit, which is how the "* " that decodeZone writes in
                // the all-frames view is read back.
                frame.control &= 0x7FFF;
                continue;  // takes no digit position
            case '-':
                // Negates what stands to its right: in "X-5" the 5 becomes 0xFFFFFFFB, and the X
                // stores 0x81FF and 0xFFFB.
                binary = 0u - binary;
                break;
            case '<':
                frame.control |= 0x2000;
                break;
            case '>':
                frame.control |= 0x1000;
                break;
            case 'X':
                storeBinary(0x0100);
                break;
            case 'U':
                storeBinary(0x0100);
                frame.control |= 0x4000;
                break;
            case 'Z':
                storeBinary(0x0200);
                break;
            case 'W':
                storeBinary(0x0200);
                frame.control |= 0x4000;
                break;
            case 'P':
                storeBinary(0x0700);
                break;
            case 'F':
                storeBinary(0x0800);
                break;
            case 'G':
                accepted = storeBcd(0x0300);
                break;
            case 'M':
                accepted = storeBcd(0x0400);
                break;
            case 'S':
                accepted = storeBcd(0x0500);
                break;
            case 'T':
                accepted = storeBcd(0x0600);
                break;
            default:
                if (c >= '0' && c <= '9') {
                    const auto d = static_cast<std::uint32_t>(c - '0');
                    // The remainder keeps the shift below 32, as a larger one is undefined. Digits
                    // that wrap round matter only when not zero, and then tooManyDigits is set as
                    // well.
                    bcd |= d << ((4 * q) % 32);
                    binary += d * weight;
                    if (d != 0 && q >= 6) {
                        tooManyDigits = true;
                    }
                } else {
                    accepted = false;
                }
                break;
        }
        if (!accepted) {
            // Returns what was gathered so far. In "QX5" the X is already stored when the Q is
            // met; in "XQ5" the frame is still empty.
            frame.rejected = true;
            return frame;
        }
        ++q;
        weight *= 10u;
    }
    return frame;
}

}  // namespace

std::vector<std::string> decodeZone(std::span<const std::uint16_t> words, int frameCount, int slot,
                                    DecodeView view) {
    std::vector<std::string> lines;
    lines.push_back("%0");
    int count = 0;
    // Slots lie 2002 words apart, two more than 1000 frames fill, so slot 1 starts at word 2002.
    // The 64-bit product cannot overflow for any int slot.
    const std::int64_t first = static_cast<std::int64_t>(slot) * kSlotWords;
    if (frameCount > 0 && slot >= 0 && first < static_cast<std::int64_t>(words.size())) {
        // Words that end early cut the count to whole frames, so valueOf stays in range. A
        // negative slot, or one past the end, leaves the count at 0 and the text as just "%0" and
        // "^".
        count = static_cast<int>(std::min<std::int64_t>(
            frameCount, (static_cast<std::int64_t>(words.size()) - first) / 2));
    }
    const auto controlOf = [&](int i) { return words[static_cast<std::size_t>(first + 2 * i)]; };
    const auto valueOf = [&](int i) { return words[static_cast<std::size_t>(first + 2 * i + 1)]; };

    int i = 0;
    while (i < count) {
        // Skips empty frames only between sentences. Inside one, an empty frame adds a space and
        // the sentence goes on until a frame with 0x8000.
        if (view == DecodeView::Sentences && isEmpty(controlOf(i))) {
            ++i;
            continue;
        }
        // Numbered by the sentence's first frame. Controls 0x0300 and 0x8100 with values 0x0077
        // and 0x04D2 give " N0   G77 X1234 " as a sentence, or " N0   G77* " and " N1   X1234 " in
        // the all-frames view.
        std::string line = " N" + std::to_string(i) + "   ";
        bool goesOn = true;
        while (goesOn && i < count) {
            const std::uint16_t control = controlOf(i);
            if (!isEmpty(control)) {
                if (hasLetter(control)) {
                    line += frameText(control, valueOf(i));
                } else {
                    // Goes into the list at once, so it stands above the line of the sentence it
                    // was found in, which is still being built.
                    lines.push_back(unrecognisedLine(control));
                }
            }
            if ((control & 0x8000) != 0) {
                line += " ";
                goesOn = false;
            } else if (view == DecodeView::AllFrames) {
                line += "* ";
                goesOn = false;
            } else {
                line += " ";
            }
            ++i;
        }
        lines.push_back(line);
    }
    lines.push_back("^");
    return lines;
}

bool parseProgramText(const std::vector<std::string>& lines, std::span<std::uint16_t> parseBuffer,
                      std::vector<std::string>& errorLines) {
    const std::span<std::uint16_t> buffer =
        parseBuffer.first(std::min(parseBuffer.size(), kParseBufferWords));
    const std::size_t frameLimit = std::min(kZoneFrames, buffer.size() / 2);
    // Sets each frame to an empty sentence end, so nothing from an earlier parse survives in the
    // frames no line reaches.
    for (std::size_t w = 0; w < buffer.size(); ++w) {
        buffer[w] = w % 2 == 0 ? 0x8000 : 0x0000;
    }
    bool ok = true;
    std::size_t next = 0;
    for (const std::string& raw : lines) {
        // Passes over the "%0" and "^" that decodeZone puts round the text, and any other line
        // holding either sign.
        if (raw.find('%') != std::string::npos || raw.find('^') != std::string::npos) {
            continue;
        }
        // encodeToken knows capital letters only, so the upper-casing must come first.
        const std::string text = cp1251::toUpper(trimmed(raw));
        if (text.empty() || text[0] == '(') {
            continue;
        }
        bool reported = false;
        // Lists a line once however many of its tokens fail, but marks the whole parse as failed
        // each time.
        const auto report = [&] {
            ok = false;
            if (!reported) {
                reported = true;
                errorLines.push_back("%???? " + text);
            }
        };

        const std::vector<std::string> tokens = tokensOf(text);
        std::size_t firstFrameToken = 0;
        if (!tokens[0].empty() && tokens[0][0] == 'N') {
            // The leading zero lets a bare "N" read as 0 instead of relying on an empty text.
            const std::int64_t number = strictInteger("0" + tokens[0].substr(1));
            if (number >= static_cast<std::int64_t>(frameLimit)) {
                report();
            }
            // Moves forward only: N5 after three frames leaves frames 3 and 4 empty, while N5
            // after seven carries on at frame 7. An all-frames line of an empty frame has no token
            // after its number, so the next line's number fills that place here.
            while (static_cast<std::int64_t>(next) < number && next < frameLimit) {
                buffer[2 * next] = 0x8000;
                buffer[2 * next + 1] = 0x0000;
                ++next;
            }
            firstFrameToken = 1;
        }
        for (std::size_t t = firstFrameToken; t < tokens.size(); ++t) {
            // Tokens past the last frame are reported and not stored; the loop goes on only to
            // look at the rest.
            if (next >= frameLimit) {
                report();
                continue;
            }
            TokenFrame frame = encodeToken(tokens[t]);
            if (frame.rejected) {
                report();
            }
            // In a line of three or more tokens only the last keeps its end bit: "N1 G0 X5" stores
            // 0x0300 and then 0x8100, one sentence of two frames.
            if (tokens.size() >= 3 && t + 1 < tokens.size()) {
                frame.control &= 0x7FFF;
            }
            // A rejected token is stored too and takes its frame, so the tokens after it keep
            // their places.
            buffer[2 * next] = frame.control;
            buffer[2 * next + 1] = frame.value;
            ++next;
        }
    }
    return ok;
}

std::uint16_t zoneChecksum(std::span<const std::uint16_t, kChecksumWords> frameWords) {
    std::uint16_t sum = 0;
    for (std::uint16_t word : frameWords) {
        // Turns the sum right by one bit before each addition, which makes the order of the words
        // count: 1 then 0 gives 0x8000, 0 then 1 gives 1.
        sum = static_cast<std::uint16_t>((sum >> 1) | ((sum & 1) << 15));
        std::uint32_t total = static_cast<std::uint32_t>(sum) + word;
        // A carry out of 16 bits is added back at the bottom: 0x8000 + 0x8000 = 0x10000 becomes
        // 0x0001.
        if (total > 0xFFFF) {
            total = (total + 1) & 0xFFFF;
        }
        sum = static_cast<std::uint16_t>(total);
    }
    return sum;
}

}  // namespace zmu::reference
