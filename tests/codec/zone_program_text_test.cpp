// SPDX-License-Identifier: GPL-3.0-or-later
// What a zone read shows: the decoder's lines, and in the sentence view the note that names the
// frames the text would not give back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/zone_decoder.h"
#include "codec/zone_program_text.h"
#include "codec_test_support.h"

namespace zmu {
namespace {

struct ZoneTextCase {
    const char* name;
    std::vector<test::FrameAt> frames;
    DecodeView view;
    std::string note;  // the line after "%0"; "" when the text is the decoder's lines alone
};

TEST(ZoneProgramText, CarriesTheNoteOnlyInAnInexactSentenceView) {
    // G77, then an empty frame 0x0000 inside the sentence, then Z-11000 ending it: the sentence
    // view leaves only a space for N1, so writing it back moves Z-11000 to N1 and empties N2.
    const std::vector<test::FrameAt> inexact = {
        {0, 0x0300, 0x0077}, {1, 0x0000, 0x0000}, {2, 0x82FF, 0xD508}};
    const std::vector<test::FrameAt> exact = {{0, 0x0300, 0x0077}, {1, 0x8400, 0x0003}};
    const ZoneTextCase cases[] = {
        {"InexactSentences", inexact, DecodeView::Sentences,
         "%! sentence view: writing this text back changes frame 1 and 1 more; read with ALL "
         "kadr (\xC2\xF1\xE5 \xEA\xE0\xE4\xF0\xFB) checked to edit them"},
        {"InexactAllFrames", inexact, DecodeView::AllFrames, ""},
        {"ExactSentences", exact, DecodeView::Sentences, ""},
        {"ExactAllFrames", exact, DecodeView::AllFrames, ""},
    };
    for (const ZoneTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint16_t> zone = test::zoneWith(c.frames);
        std::vector<std::string> expected = decodeZone(zone, test::kZoneFrames, 0, c.view);
        if (!c.note.empty()) {
            expected.insert(expected.begin() + 1, c.note);
        }
        EXPECT_EQ(zoneProgramText(zone, c.view), expected);
    }
}

// A zone image is 2048 words; only its 1000 frames are text.
TEST(ZoneProgramText, ReadsTheFramesOfAWholeZoneImage) {
    std::vector<std::uint16_t> image = test::zoneWith({{0, 0x8300, 0x0077}});
    image.resize(2048, 0x1234);
    const std::vector<std::string> lines = zoneProgramText(image, DecodeView::AllFrames);
    ASSERT_EQ(lines.size(), 1002u);
    EXPECT_EQ(lines[1], " N0   G77 ");
    EXPECT_EQ(lines[1000], " N999    ");
}

}  // namespace
}  // namespace zmu
