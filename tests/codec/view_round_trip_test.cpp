// SPDX-License-Identifier: GPL-3.0-or-later
// A zone read in either view and written back gives its frames again; where the sentence view
// cannot, the read says which frames, and the check of the text warns before a write.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/frame.h"
#include "codec/program_diagnostics.h"
#include "codec/program_parser.h"
#include "codec/sentence_view_check.h"
#include "codec/zone_decoder.h"
#include "codec_test_support.h"

namespace zmu {
namespace {

using Words = std::vector<std::uint16_t>;

// A zone of frames the text can express: letters with their flags and values in range, proper
// BCD, empty frames of both kinds, sentences of any length. No unrecognised frames.
Words randomZone(std::mt19937& random) {
    Words words(2 * test::kZoneFrames);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> code(1, 8);
    std::uniform_int_distribution<std::int32_t> binary(-8388608, 8388607);
    std::uniform_int_distribution<std::uint32_t> decimal(0, 999999);
    std::uniform_int_distribution<int> flags(0, 7);
    std::bernoulli_distribution chained(0.4);
    for (std::size_t i = 0; i < test::kZoneFrames; ++i) {
        Frame frame = kEmptyFrame;
        const int k = kind(random);
        if (k == 0) {
            frame = {0x0000, 0x0000};
        } else if (k >= 3) {
            const int c = code(random);
            const int f = flags(random);
            auto control = static_cast<std::uint16_t>(c << 8);
            control |= (f & 1) ? kRelativeBit : 0;
            control |= (f & 2) ? kPositiveChamferBit : 0;
            control |= (f & 4) ? kNegativeChamferBit : 0;
            frame = {static_cast<std::uint16_t>(control | kEndOfSentenceBit), 0};
            if (readingOf(c) == ValueReading::Binary) {
                frame = withBinaryValue(frame, binary(random));
            } else {
                std::uint32_t field = 0;
                std::uint32_t value = decimal(random);
                for (int digit = 0; digit < 6; ++digit, value /= 10) {
                    field |= (value % 10) << (4 * digit);
                }
                frame.control = static_cast<std::uint16_t>(frame.control | (field >> 16));
                frame.value = static_cast<std::uint16_t>(field & 0xFFFF);
            }
            if (chained(random)) {
                frame.control &= static_cast<std::uint16_t>(~kEndOfSentenceBit);
            }
        }
        words[2 * i] = frame.control;
        words[2 * i + 1] = frame.value;
    }
    return words;
}

Words parsedBack(const Words& zone, DecodeView view) {
    Words buffer(test::kParseBufferWords);
    std::vector<std::string> errors;
    EXPECT_TRUE(parseProgramText(decodeZone(zone, test::kZoneFrames, 0, view), buffer, errors));
    buffer.resize(2 * test::kZoneFrames);
    return buffer;
}

// The frames the sentence view cannot show, told from the frames alone: an empty frame that a
// sentence holds or ends with, any empty frame with control word 0x0000 (a sentence that would
// begin with it starts after it), and a last frame whose sentence goes on past the zone.
std::vector<int> framesTheSentenceViewCannotShow(const Words& zone) {
    std::vector<int> lost;
    for (int i = 0; i < test::kZoneFrames; ++i) {
        const std::uint16_t control = zone[2 * static_cast<std::size_t>(i)];
        const bool previousGoesOn =
            i > 0 && (zone[2 * static_cast<std::size_t>(i) - 2] & kEndOfSentenceBit) == 0;
        const bool lastGoesOn = i + 1 == test::kZoneFrames && (control & kEndOfSentenceBit) == 0;
        if (control == 0x0000 || (control == 0x8000 && previousGoesOn) || lastGoesOn) {
            lost.push_back(i);
        }
    }
    return lost;
}

TEST(ViewRoundTrip, AllFramesViewGivesEveryFrameBackOfRandomZones) {
    std::mt19937 random(20261217);
    for (int sample = 0; sample < 60; ++sample) {
        const Words zone = randomZone(random);
        EXPECT_EQ(parsedBack(zone, DecodeView::AllFrames), zone) << "sample " << sample;
    }
}

TEST(ViewRoundTrip, SentenceViewLosesExactlyTheFramesItCannotShow) {
    std::mt19937 random(1712);
    int exact = 0;
    for (int sample = 0; sample < 60; ++sample) {
        Words zone = randomZone(random);
        // Half the samples without the frames it cannot show, so that exact zones are tried too.
        if (sample % 2 == 0) {
            for (std::size_t i = 0; i < zone.size(); i += 2) {
                if ((zone[i] & kAddressCodeMask) == 0 || i + 2 == zone.size()) {
                    zone[i] |= kEndOfSentenceBit;
                }
            }
            for (std::size_t i = 2; i < zone.size(); i += 2) {
                if (zone[i] == 0x8000 && (zone[i - 2] & kEndOfSentenceBit) == 0) {
                    zone[i - 2] |= kEndOfSentenceBit;
                }
            }
        }
        const bool showable = framesTheSentenceViewCannotShow(zone).empty();
        const Words back = parsedBack(zone, DecodeView::Sentences);
        std::vector<int> differing;
        for (int i = 0; i < test::kZoneFrames; ++i) {
            const auto at = 2 * static_cast<std::size_t>(i);
            if (back[at] != zone[at] || back[at + 1] != zone[at + 1]) {
                differing.push_back(i);
            }
        }
        // The frames change (the sentence before an empty frame ends early, a sentence that
        // held a 0x0000 frame moves up) exactly where the view cannot show them, and the read's
        // note names the frames that change.
        EXPECT_EQ(differing.empty(), showable) << "sample " << sample;
        EXPECT_EQ(framesSentenceViewChanges(zone, test::kZoneFrames), differing)
            << "sample " << sample;
        exact += showable ? 1 : 0;
    }
    EXPECT_GE(exact, 30);
}

// The read's note names the first lost frame; the text with it warns, and still parses to the
// same frames as without it.
TEST(ViewRoundTrip, TheNoteOfASentenceViewReadWarnsBeforeAWrite) {
    // "T1 (...)" read back: T1 chained to an empty frame, as the slip leaves a zone.
    const Words zone = test::zoneWith(
        {{0, 0x0600, 0x0001}, {1, 0x8000, 0x0000}, {2, 0x0700, 0x0064}, {3, 0x8000, 0x0000}});
    const std::vector<int> changed = framesSentenceViewChanges(zone, test::kZoneFrames);
    // The sentences end at T1 and P100: 0600 becomes 8600, 0700 becomes 8700.
    ASSERT_EQ(changed, (std::vector<int>{0, 2}));
    std::vector<std::string> lines = decodeZone(zone, test::kZoneFrames, 0, DecodeView::Sentences);
    const Words withoutNote = [&] {
        Words buffer(test::kParseBufferWords);
        std::vector<std::string> errors;
        parseProgramText(lines, buffer, errors);
        return buffer;
    }();
    lines.insert(lines.begin() + 1, sentenceViewNote(changed));
    EXPECT_EQ(lines[1],
              "%! sentence view: writing this text back changes frame 0 and 1 more; read with ALL "
              "kadr (\xC2\xF1\xE5 \xEA\xE0\xE4\xF0\xFB) checked to edit them");
    Words buffer(test::kParseBufferWords);
    std::vector<std::string> errors;
    EXPECT_TRUE(parseProgramText(lines, buffer, errors));
    EXPECT_EQ(buffer, withoutNote);
    const std::vector<ProgramDiagnostic> found = checkProgramText(lines);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].reason, DiagnosticReason::SentenceViewInexact);
    EXPECT_EQ(found[0].severity, DiagnosticSeverity::Warning);
    EXPECT_EQ(found[0].line, 1u);
    EXPECT_EQ(found[0].frame, 0);
    // The all-frames view of the same zone is exact, and its text has nothing to say.
    EXPECT_EQ(parsedBack(zone, DecodeView::AllFrames), Words(zone.begin(), zone.end()));
    EXPECT_TRUE(
        checkProgramText(decodeZone(zone, test::kZoneFrames, 0, DecodeView::AllFrames)).empty());
}

// Decoded text, of either view, has no slip to warn about: what the program writes it never
// calls a mistake.
TEST(ViewRoundTrip, DecodedTextOfRandomZonesGivesNoWarning) {
    std::mt19937 random(77);
    for (int sample = 0; sample < 20; ++sample) {
        const Words zone = randomZone(random);
        for (DecodeView view : {DecodeView::AllFrames, DecodeView::Sentences}) {
            const std::vector<ProgramDiagnostic> found =
                checkProgramText(decodeZone(zone, test::kZoneFrames, 0, view));
            EXPECT_TRUE(found.empty())
                << "sample " << sample << ", " << found.size() << " diagnostics, first reason "
                << static_cast<int>(found.front().reason) << " line " << found.front().line;
        }
    }
}

}  // namespace
}  // namespace zmu
