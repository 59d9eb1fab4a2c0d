// SPDX-License-Identifier: GPL-3.0-or-later
// The lines a zone decodes to, in both views.
#include "codec/zone_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_test_support.h"

namespace zmu {
namespace {

using test::FrameAt;
using Lines = std::vector<std::string>;

// Frames 0-7 of a zone that shows every kind of line; frames 8-999 are empty.
const std::vector<FrameAt> kMixedFrames = {
    {0, 0x0300, 0x0077}, {1, 0x0400, 0x0003}, {2, 0x0000, 0x0000}, {3, 0x82FF, 0xD508},
    {4, 0x8000, 0x0000}, {5, 0xB000, 0x0000}, {6, 0x4100, 0x0005}, {7, 0xC300, 0x0001},
};

// Frames 0 to 3 make one line, as Z is the first with the end bit; the empty frame 2 adds the
// second space before Z. 0x82FF with 0xD508 holds the 24-bit value 0xFFD508, which is -11000.
// Empty frame 4 would start a sentence and is skipped. 0xB000 has flag bits but no address, so its
// control word gets a line ahead of its own sentence, N5. In 0x4100 the relative bit turns X into
// U, while in 0xC300 it shows as a quote before G.
TEST(ZoneDecoder, SentenceViewOfMixedZone) {
    const auto zone = test::zoneWith(kMixedFrames);
    const Lines expected = {
        "%0", " N0   G77 M3  Z-11000 ", "B000  ?????", " N5    ", " N6   U5 \"G1 ", "^",
    };
    EXPECT_EQ(decodeZone(zone, 1000, 0, DecodeView::Sentences), expected);
}

// Each frame has its own N line here. The star marks a control word without the 0x8000 bit, so the
// empty frame 2 has one and the empty frame 4 has none. The unrecognised frame 5 takes two lines.
TEST(ZoneDecoder, AllFramesViewOfMixedZone) {
    const auto zone = test::zoneWith(kMixedFrames);
    Lines expected = {"%0",      " N0   G77* ", " N1   M3* ", " N2   * ",   " N3   Z-11000 ",
                      " N4    ", "B000  ?????", " N5    ",    " N6   U5* ", " N7   \"G1 "};
    for (int i = 8; i < 1000; ++i) {
        expected.push_back(" N" + std::to_string(i) + "    ");
    }
    expected.push_back("^");
    EXPECT_EQ(decodeZone(zone, 1000, 0, DecodeView::AllFrames), expected);
}

TEST(ZoneDecoder, EmptyZone) {
    const auto zone = test::zoneWith({});
    EXPECT_EQ(decodeZone(zone, 1000, 0, DecodeView::Sentences), (Lines{"%0", "^"}));

    const Lines all = decodeZone(zone, 1000, 0, DecodeView::AllFrames);
    // "%0", 1000 frames and "^". Frame n stands at index n + 1, so all[500] is N499.
    ASSERT_EQ(all.size(), 1002u);
    EXPECT_EQ(all.front(), "%0");
    EXPECT_EQ(all[1], " N0    ");
    EXPECT_EQ(all[500], " N499    ");
    EXPECT_EQ(all[1000], " N999    ");
    EXPECT_EQ(all.back(), "^");
}

// One zone with its text in both views. frameCount goes to the zone builder and to the decoder
// alike, so the two must agree on it.
struct DecodeCase {
    const char* name;
    std::vector<FrameAt> frames;
    int frameCount;
    Lines sentences;
    Lines allFrames;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. A failure then names the case instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCases, BothViews) {
    const DecodeCase& c = GetParam();
    const auto zone = test::zoneWith(c.frames, c.frameCount);
    EXPECT_EQ(decodeZone(zone, c.frameCount, 0, DecodeView::Sentences), c.sentences);
    EXPECT_EQ(decodeZone(zone, c.frameCount, 0, DecodeView::AllFrames), c.allFrames);
}

// A sentence's line comes out when the sentence ends, so an unrecognised frame inside it is listed
// first. An empty frame ends a sentence, leaving an extra space ("X7  "), but at a start it is
// skipped and the number moves on to N5. A sentence still open at the last frame is written all
// the same. BCD digits above nine count at their place: 0xFF is 15 * 10 + 15 = 165. 0x8180 with
// 0x0000 is 0x800000, or -8388608. In the prefixes, 0x1000 gives >, 0x2000 gives < and both give
// #.
INSTANTIATE_TEST_SUITE_P(
    Zone, DecodeCases,
    testing::Values(
        DecodeCase{"unrecognised_value_word_not_shown",
                   {{0, 0x8F00, 0x1234}},
                   1,
                   {"%0", "8F00  ?????", " N0    ", "^"},
                   {"%0", "8F00  ?????", " N0    ", "^"}},
        DecodeCase{"unrecognised_line_before_the_sentence_that_began_earlier",
                   {{0, 0x0100, 1}, {1, 0x0300, 2}, {2, 0x0012, 0x5555}, {3, 0x8200, 3}},
                   4,
                   {"%0", "0012  ?????", " N0   X1 G2  Z3 ", "^"},
                   {"%0", " N0   X1* ", " N1   G2* ", "0012  ?????", " N2   * ", " N3   Z3 ", "^"}},
        DecodeCase{"relative_bit_without_address_is_unrecognised",
                   {{0, 0x4000, 0}},
                   1,
                   {"%0", "4000  ?????", " N0    ", "^"},
                   {"%0", "4000  ?????", " N0   * ", "^"}},
        DecodeCase{"bcd_value_starts_afresh_for_each_frame",
                   {{0, 0x0300, 0x0077}, {1, 0x8400, 0x0003}},
                   2,
                   {"%0", " N0   G77 M3 ", "^"},
                   {"%0", " N0   G77* ", " N1   M3 ", "^"}},
        DecodeCase{"bcd_digits_above_nine_and_lowest_binary",
                   {{0, 0x8500, 0x00FF}, {1, 0x8180, 0x0000}, {2, 0x8001, 0x0000}},
                   3,
                   {"%0", " N0   S165 ", " N1   X-8388608 ", "8001  ?????", " N2    ", "^"},
                   {"%0", " N0   S165 ", " N1   X-8388608 ", "8001  ?????", " N2    ", "^"}},
        DecodeCase{
            "empty_frame_ends_a_sentence_and_is_skipped_at_a_start",
            {{0, 0x8000, 0x1111},
             {1, 0x0100, 7},
             {2, 0x8000, 0x2222},
             {3, 0x8000, 0},
             {4, 0x0000, 0x3333},
             {5, 0x8700, 9}},
            6,
            {"%0", " N1   X7  ", " N5   P9 ", "^"},
            {"%0", " N0    ", " N1   X7* ", " N2    ", " N3    ", " N4   * ", " N5   P9 ", "^"}},
        DecodeCase{"last_frame_leaves_its_sentence_open",
                   {{0, 0x8600, 1}, {1, 0x0100, 1}, {2, 0x0200, 2}},
                   3,
                   {"%0", " N0   T1 ", " N1   X1 Z2 ", "^"},
                   {"%0", " N0   T1 ", " N1   X1* ", " N2   Z2* ", "^"}},
        DecodeCase{"prefixes",
                   {{0, 0xB100, 1},
                    {1, 0x9200, 2},
                    {2, 0xA800, 3},
                    {3, 0xF400, 0x30},
                    {4, 0xD600, 1},
                    {5, 0xE100, 4},
                    {6, 0xC700, 5}},
                   7,
                   {"%0", " N0   #X1 ", " N1   >Z2 ", " N2   <F3 ", " N3   #\"M30 ", " N4   >\"T1 ",
                    " N5   <U4 ", " N6   \"P5 ", "^"},
                   {"%0", " N0   #X1 ", " N1   >Z2 ", " N2   <F3 ", " N3   #\"M30 ", " N4   >\"T1 ",
                    " N5   <U4 ", " N6   \"P5 ", "^"}},
        DecodeCase{"help_text_sentence",
                   {{0, 0x0300, 0x0077},
                    {1, 0x0100, 0x0C1C},
                    {2, 0x02FF, 0xD508},
                    {3, 0x0800, 0x0023},
                    {4, 0x8700, 0x0064}},
                   5,
                   {"%0", " N0   G77 X3100 Z-11000 F35 P100 ", "^"},
                   {"%0", " N0   G77* ", " N1   X3100* ", " N2   Z-11000* ", " N3   F35* ",
                    " N4   P100 ", "^"}},
        DecodeCase{"no_frames", {}, 0, {"%0", "^"}, {"%0", "^"}}));

TEST(ZoneDecoder, ReadsTheSlotsFramesOnly) {
    // Slot 1 starts at word 2002; the words are cut right after its third frame.
    std::vector<std::uint16_t> words(2002 + 6, 0x0000);
    const std::uint16_t slotFrames[] = {0x8600, 0x0002, 0x8100, 0x000A, 0x0000, 0x0000};
    std::copy(std::begin(slotFrames), std::end(slotFrames), words.begin() + 2002);
    words[0] = 0x8300;  // slot 0 would begin with G0
    // Slot 1 also opens with "%0" and counts its frames from N0. The count of 1000 stops after the
    // three frames present.
    EXPECT_EQ(decodeZone(words, 1000, 1, DecodeView::AllFrames),
              (Lines{"%0", " N0   T2 ", " N1   X10 ", " N2   * ", "^"}));
    EXPECT_EQ(decodeZone(words, 2, 1, DecodeView::Sentences),
              (Lines{"%0", " N0   T2 ", " N1   X10 ", "^"}));
    // With 2002 words to a slot, slot 2 would begin at word 4004, past the 2008 given. Such a
    // slot, like a negative slot or count, gives the opening and closing lines with no frames
    // between.
    EXPECT_EQ(decodeZone(words, 1000, 2, DecodeView::AllFrames), (Lines{"%0", "^"}));
    EXPECT_EQ(decodeZone(words, 1000, -1, DecodeView::AllFrames), (Lines{"%0", "^"}));
    EXPECT_EQ(decodeZone(words, -5, 0, DecodeView::AllFrames), (Lines{"%0", "^"}));
}

TEST(ZoneDecoder, TextIsTheLinesWithCrLfAfterEach) {
    const auto zone = test::zoneWith(kMixedFrames);
    for (DecodeView view : {DecodeView::Sentences, DecodeView::AllFrames}) {
        std::string joined;
        for (const std::string& line : decodeZone(zone, 1000, 0, view)) {
            joined += line + "\r\n";
        }
        EXPECT_EQ(decodeZoneText(zone, 1000, 0, view), joined);
    }
    // The loop builds its expected text from decodeZone itself, so a literal is needed to fix the
    // exact bytes, including the CR LF after the closing "^".
    EXPECT_EQ(decodeZoneText(zone, 1000, 0, DecodeView::Sentences),
              "%0\r\n N0   G77 M3  Z-11000 \r\nB000  ?????\r\n N5    \r\n N6   U5 \"G1 \r\n^\r\n");
}

}  // namespace
}  // namespace zmu
