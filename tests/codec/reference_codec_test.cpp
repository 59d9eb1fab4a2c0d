// SPDX-License-Identifier: GPL-3.0-or-later
// The plain reference implementation that the codec benchmarks measure against gives the codec's
// output, so that the two are compared doing the same work.
#include "bench/codec/reference_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/codec/sample_zone.h"
#include "codec/help_text.h"
#include "codec/program_parser.h"
#include "codec/zone_checksum.h"
#include "codec/zone_decoder.h"
#include "codec_test_support.h"

namespace zmu {
namespace {

using Lines = std::vector<std::string>;

struct ParseOutcome {
    bool ok = false;
    // Filled with a value other than zero, so that a word one parser clears or writes and the
    // other leaves alone shows up as a difference.
    std::vector<std::uint16_t> buffer = std::vector<std::uint16_t>(test::kParseBufferWords, 0x5A5A);
    Lines errors;
    std::string conversionError;  // the message, when a frame number stopped the parse
};

// Runs one parser on a fresh outcome. A ConversionError leaves ok false, as the assignment never
// happens, but words and errors stored before the throw stay, so stopped parses can be compared
// too. Any other exception passes on to the test.
template <typename Parse>
ParseOutcome parsedBy(Parse parse, const Lines& lines) {
    ParseOutcome outcome;
    try {
        outcome.ok = parse(lines, outcome.buffer, outcome.errors);
    } catch (const ConversionError& e) {
        outcome.conversionError = e.what();
    }
    return outcome;
}

ParseOutcome parsedByCodec(const Lines& lines) {
    return parsedBy([](const Lines& l, std::span<std::uint16_t> b,
                       Lines& e) { return parseProgramText(l, b, e); },
                    lines);
}

ParseOutcome parsedByReference(const Lines& lines) {
    return parsedBy([](const Lines& l, std::span<std::uint16_t> b,
                       Lines& e) { return reference::parseProgramText(l, b, e); },
                    lines);
}

// Stopped and failed parses are compared down to the words they left behind. The sizes have to
// match before the loop, which indexes both buffers. An ASSERT returns from this helper alone; the
// calling test goes on.
void expectSameParse(const Lines& lines) {
    const ParseOutcome codec = parsedByCodec(lines);
    const ParseOutcome plain = parsedByReference(lines);
    EXPECT_EQ(codec.ok, plain.ok);
    EXPECT_EQ(codec.errors, plain.errors);
    EXPECT_EQ(codec.conversionError, plain.conversionError);
    ASSERT_EQ(codec.buffer.size(), plain.buffer.size());
    for (std::size_t w = 0; w < codec.buffer.size(); ++w) {
        ASSERT_EQ(codec.buffer[w], plain.buffer[w]) << "word " << w;
    }
}

void expectSameDecode(const std::vector<std::uint16_t>& words, int frameCount) {
    for (DecodeView view : {DecodeView::Sentences, DecodeView::AllFrames}) {
        EXPECT_EQ(decodeZone(words, frameCount, 0, view),
                  reference::decodeZone(words, frameCount, 0, view));
    }
}

// The span has a fixed extent, so words must hold at least kChecksumWords. It covers the first of
// them, and the tail of a longer parse buffer stays out of the sum.
std::uint16_t checksumOf(const std::vector<std::uint16_t>& words, bool byReference) {
    const std::span<const std::uint16_t, kChecksumWords> frameWords(words.data(), kChecksumWords);
    return byReference ? reference::zoneChecksum(frameWords) : zoneChecksum(frameWords);
}

TEST(ReferenceCodec, HelpTextSampleProgram) {
    const Lines program = helpTextExampleProgram();
    expectSameParse(program);

    const ParseOutcome parsed = parsedByReference(program);
    EXPECT_TRUE(parsed.ok);
    // A fixed sum is needed here: two implementations with the same mistake would still agree with
    // each other.
    EXPECT_EQ(checksumOf(parsed.buffer, true), 0x55B2);
    expectSameDecode(parsed.buffer, test::kZoneFrames);
}

TEST(ReferenceCodec, FullZoneBothViewsAndBack) {
    const std::vector<std::uint16_t> zone = sample::turningZone();
    // An empty frame can be lost in the sentence view, as when it ends a sentence, so the exact
    // comparison below needs a zone without any.
    for (int i = 0; i < test::kZoneFrames; ++i) {
        ASSERT_FALSE(isEmptyFrame({zone[2 * i], zone[2 * i + 1]})) << "frame " << i;
    }
    expectSameDecode(zone, test::kZoneFrames);
    EXPECT_EQ(checksumOf(zone, true), checksumOf(zone, false));

    for (DecodeView view : {DecodeView::Sentences, DecodeView::AllFrames}) {
        const Lines text = decodeZone(zone, test::kZoneFrames, 0, view);
        expectSameParse(text);
        const ParseOutcome parsed = parsedByReference(text);
        EXPECT_TRUE(parsed.ok);
        // The range has the zone's length, so the buffer must be at least that long; words after
        // the zone are not compared.
        EXPECT_TRUE(std::equal(zone.begin(), zone.end(), parsed.buffer.begin()));
    }
    // 1000 frame lines between "%0" and "^" make 1002; an unrecognised frame would add a line of
    // its own.
    EXPECT_EQ(decodeZone(zone, test::kZoneFrames, 0, DecodeView::AllFrames).size(), 1002u);
}

TEST(ReferenceCodec, TextWithErrors) {
    const Lines text = sample::textWithErrors();
    expectSameParse(text);
    const ParseOutcome parsed = parsedByReference(text);
    EXPECT_FALSE(parsed.ok);
    EXPECT_GE(parsed.errors.size(), 8u);

    EXPECT_TRUE(parsed.conversionError.empty());

    // The bad number stands in the middle: N1 X1 is stored as 0x8100 (end of sentence, code 1 for
    // X) and 0x0001 before the throw, and neither X2 nor X3 leaves a frame.
    const Lines badNumber{"N1 X1", "N1A X2", "X3"};
    expectSameParse(badNumber);
    const ParseOutcome stopped = parsedByReference(badNumber);
    EXPECT_EQ(stopped.conversionError, "'01A' is not a valid integer value");
    EXPECT_TRUE(test::holdsExactly(stopped.buffer, {{1, 0x8100, 0x0001}}));
}

// Tokens made of the characters that matter, many of them valid, some not: both implementations
// read each the same way.
TEST(ReferenceCodec, RandomLines) {
    // A fixed seed gives the same lines on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 rng(31);
    const std::string alphabet = "0123456789XUZWPFGMSTN*-#\"<>( .\t%aZx\xC0\xE0";
    std::uniform_int_distribution<std::size_t> character(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    Lines lines;
    for (int i = 0; i < 3000; ++i) {
        // About one line in four gets a frame number, and the top of 1100 takes some past the last
        // frame, 999.
        std::string line = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? " N" : "";
        if (!line.empty()) {
            line += std::to_string(std::uniform_int_distribution<int>(0, 1100)(rng)) + " ";
        }
        for (int n = length(rng); n > 0; --n) {
            line += alphabet[character(rng)];
        }
        lines.push_back(line);
        // A conversion error ends the whole parse, so programs of ten lines keep one bad number
        // from hiding the many lines after it. 3000 divides by ten, so no lines are left over.
        if (lines.size() == 10) {
            expectSameParse(lines);
            lines.clear();
        }
    }
}

TEST(ReferenceCodec, RandomZones) {
    std::mt19937 rng(47);
    std::uniform_int_distribution<int> word(0, 0xFFFF);
    for (int z = 0; z < 50; ++z) {
        std::vector<std::uint16_t> zone(2 * test::kZoneFrames);
        for (std::size_t w = 0; w < zone.size(); ++w) {
            zone[w] = static_cast<std::uint16_t>(word(rng));
            // A quarter of the frames empty, of both kinds, so that sentence starts skip them.
            if (w % 2 == 0 && zone[w] % 4 == 0) {
                // Keeps just the end-of-sentence bit: 0x9234 becomes 0x8000 and 0x1234 becomes
                // 0x0000. The value word that follows stays random.
                zone[w] &= 0x8000;
            }
        }
        expectSameDecode(zone, test::kZoneFrames);
        EXPECT_EQ(checksumOf(zone, true), checksumOf(zone, false));
    }
}

// A single word anywhere, a word of 0xFFFF anywhere (a sum that is 0 modulo 0xFFFF but not 0), and
// zones of words that carry on almost every addition.
TEST(ReferenceCodec, ChecksumOfSingleWordsAndCarryingZones) {
    std::mt19937 rng(61);
    std::uniform_int_distribution<int> word(1, 0xFFFF);
    std::vector<std::uint16_t> zone(kChecksumWords, 0);
    for (std::size_t at = 0; at < zone.size(); ++at) {
        for (const std::uint16_t value :
             {static_cast<std::uint16_t>(word(rng)), std::uint16_t{0xFFFF}}) {
            zone[at] = value;
            ASSERT_EQ(checksumOf(zone, false), checksumOf(zone, true))
                << "word " << at << " = " << test::hexWord(value);
        }
        // Cleared again, so that the next position is once more the one nonzero word in the zone.
        zone[at] = 0;
    }
    // For example, 0xFFFE + 0x8000 is 0x17FFE, and the carry added back in makes 0x7FFF.
    const std::uint16_t carrying[] = {0xFFFF, 0xFFFE, 0x8000, 0x7FFF, 0x0001, 0x0000};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(carrying) - 1);
    for (int z = 0; z < 50; ++z) {
        for (std::uint16_t& w : zone) {
            w = carrying[pick(rng)];
        }
        EXPECT_EQ(checksumOf(zone, false), checksumOf(zone, true));
    }
}

}  // namespace
}  // namespace zmu
