// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a zone and parsing the text back gives the zone's frames again.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codec/program_parser.h"
#include "codec/zone_decoder.h"
#include "codec_test_support.h"

namespace zmu {
namespace {

constexpr int kZonesPerView = 500;

// A frame of one of the eight address letters with random flags and a proper value: binary values
// over the full 24-bit range at random magnitudes, BCD values of digits 0-9 only.
Frame randomRecognisedFrame(std::mt19937& rng, bool endsSentence) {
    const int code = std::uniform_int_distribution<int>(1, 8)(rng);
    const std::uint16_t chamfers[] = {0, kPositiveChamferBit, kNegativeChamferBit,
                                      kRapidTraverseBits};
    Frame frame{static_cast<std::uint16_t>(code << 8), 0};
    frame.control |= chamfers[std::uniform_int_distribution<int>(0, 3)(rng)];
    if (std::bernoulli_distribution(0.3)(rng)) {
        frame.control |= kRelativeBit;
    }
    if (endsSentence) {
        frame.control |= kEndOfSentenceBit;
    }
    const int magnitudeBits = std::uniform_int_distribution<int>(0, 23)(rng);
    if (readingOf(code) == ValueReading::Binary) {
        const std::int32_t value =
            std::uniform_int_distribution<std::int32_t>(-8388608, 8388607)(rng) >> magnitudeBits;
        frame = withBinaryValue(frame, value);
    } else {
        std::uint32_t field = 0;
        const int digits = std::uniform_int_distribution<int>(1, 6)(rng);
        for (int k = 0; k < digits; ++k) {
            field |= static_cast<std::uint32_t>(std::uniform_int_distribution<int>(0, 9)(rng))
                     << (4 * k);
        }
        frame.value = static_cast<std::uint16_t>(field & 0xFFFF);
        frame.control |= static_cast<std::uint16_t>(field >> 16);
    }
    return frame;
}

void put(std::vector<std::uint16_t>& zone, int index, Frame frame) {
    zone[static_cast<std::size_t>(2 * index)] = frame.control;
    zone[static_cast<std::size_t>(2 * index + 1)] = frame.value;
}

// Any frame anywhere, both kinds of empty frame included.
std::vector<std::uint16_t> randomZoneForAllFrames(std::mt19937& rng) {
    std::vector<std::uint16_t> zone(2 * test::kZoneFrames);
    std::discrete_distribution<int> kind({15, 10, 75});
    for (int i = 0; i < test::kZoneFrames; ++i) {
        switch (kind(rng)) {
            case 0:
                put(zone, i, kEmptyFrame);
                break;
            case 1:
                put(zone, i, Frame{0x0000, 0x0000});
                break;
            default:
                put(zone, i, randomRecognisedFrame(rng, std::bernoulli_distribution(0.5)(rng)));
        }
    }
    return zone;
}

// Sentences of recognised frames, up to fifteen long, with empty frames between them. Every
// sentence ends within the zone, as one line of text cannot leave its last frame open.
std::vector<std::uint16_t> randomZoneForSentences(std::mt19937& rng) {
    std::vector<std::uint16_t> zone(2 * test::kZoneFrames);
    int i = 0;
    while (i < test::kZoneFrames) {
        if (std::bernoulli_distribution(0.2)(rng)) {
            put(zone, i++, kEmptyFrame);
            continue;
        }
        const int length =
            std::min(std::uniform_int_distribution<int>(1, 15)(rng), test::kZoneFrames - i);
        for (int k = 0; k < length; ++k) {
            put(zone, i++, randomRecognisedFrame(rng, k == length - 1));
        }
    }
    return zone;
}

void expectParsesBackToTheZone(const std::vector<std::uint16_t>& zone, DecodeView view) {
    const std::vector<std::string> lines = decodeZone(zone, test::kZoneFrames, 0, view);
    std::vector<std::uint16_t> buffer(test::kParseBufferWords);
    std::vector<std::string> errors;
    EXPECT_TRUE(parseProgramText(lines, buffer, errors));
    EXPECT_TRUE(errors.empty()) << errors.front();

    std::vector<test::FrameAt> frames;
    for (int i = 0; i < test::kZoneFrames; ++i) {
        frames.push_back(
            {i, zone[static_cast<std::size_t>(2 * i)], zone[static_cast<std::size_t>(2 * i + 1)]});
    }
    EXPECT_TRUE(test::holdsExactly(buffer, frames));
}

TEST(RoundTrip, AllFramesViewOfRandomZones) {
    for (int seed = 1; seed <= kZonesPerView; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
        expectParsesBackToTheZone(randomZoneForAllFrames(rng), DecodeView::AllFrames);
        if (HasFailure()) {
            return;
        }
    }
}

TEST(RoundTrip, SentenceViewOfRandomZones) {
    for (int seed = 1; seed <= kZonesPerView; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
        expectParsesBackToTheZone(randomZoneForSentences(rng), DecodeView::Sentences);
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace zmu
