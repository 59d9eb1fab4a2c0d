// SPDX-License-Identifier: GPL-3.0-or-later
// Two cassette images compared zone by zone, and a write's bytes compared with its read-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/frame.h"
#include "codec/zone_checksum.h"
#include "codec/zone_decoder.h"
#include "storage/cassette_diff.h"
#include "storage/written_check.h"

namespace zmu {
namespace {

// A zone holding a short program: frames 1..count not empty, the checksum word matching.
void putProgram(CassetteImage& image, int zone, int count, std::uint16_t seed) {
    // Writes go through this view straight into the image, and every frame of the zone is set, so
    // whatever program was there before is gone.
    auto words = image.zone(zone);
    for (int f = 0; f < kZoneFrames; ++f) {
        // Frames 0..count-1 are filled and the rest emptied; a count of 0 empties the zone. With
        // seed 3, frame 2 gets control 0x0100 + 3 + 2 = 0x0105 and value 3, so neighbouring frames
        // differ in their control words.
        const bool used = f < count;
        words[static_cast<std::size_t>(2 * f)] =
            used ? static_cast<std::uint16_t>(0x0100 + seed + f) : kEmptyFrame.control;
        words[static_cast<std::size_t>(2 * f + 1)] = used ? seed : kEmptyFrame.value;
    }
    // Comes last, since the sum covers the frame words just written. Without it a case would also
    // differ in its checksum word.
    words[kChecksumWord] = zoneChecksum(words.first<kChecksumWords>());
}

struct DiffCase {
    const char* name;
    void (*change)(CassetteImage&);
    // The zones expected to differ. When the list is empty, the three fields after it are not
    // checked.
    std::vector<int> zones;
    ProgramChange program;
    bool nameChanged;
    // Counts only for a program that changed; the other kinds of change expect 0.
    int firstFrame;
    // True when the catalog area differs while every name is the same, a change that belongs to no
    // zone.
    bool catalogOnly;
};

TEST(CompareCassettes, NamesWhatChangedInEachZone) {
    const DiffCase cases[] = {
        {"Nothing", [](CassetteImage&) {}, {}, ProgramChange::None, false, 0, false},
        {"ProgramChangedAtN2",
         [](CassetteImage& image) { image.zone(5)[2 * 2 + 1] ^= 1; },
         {5},
         ProgramChange::Changed,
         false,
         2,
         false},
        {"Emptied",
         [](CassetteImage& image) { putProgram(image, 5, 0, 0); },
         {5},
         ProgramChange::Emptied,
         false,
         0,
         false},
        {"Filled",
         [](CassetteImage& image) { putProgram(image, 70, 4, 9); },
         {70},
         ProgramChange::Filled,
         false,
         0,
         false},
        {"ChecksumWordOnly",
         [](CassetteImage& image) { image.zone(5)[kChecksumWord] ^= 1; },
         {5},
         ProgramChange::OtherWordsOnly,
         false,
         0,
         false},
        {"NameChanged",
         [](CassetteImage& image) {
             ZoneNames names = image.names();
             names[5] = "NEW";
             image.setNames(names);
         },
         {5},
         ProgramChange::None,
         true,
         0,
         false},
        {"CatalogBytesBesideTheNames",
         [](CassetteImage& image) { image.catalogArea()[30] = 7; },
         {},
         ProgramChange::None,
         false,
         0,
         true},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same image: zone 5 holds ten frames and the name OLD, and the
        // other zones are as formatted. That is why filling zone 70 counts as Filled and emptying
        // zone 5 as Emptied. The change is made to a copy, so it is the sole difference.
        CassetteImage before = CassetteImage::formatted();
        putProgram(before, 5, 10, 3);
        ZoneNames names{};
        names[5] = "OLD";
        before.setNames(names);
        CassetteImage after = before;
        c.change(after);

        const CassetteDiff diff = compareCassettes(before, after);
        std::vector<int> zones;
        for (const ZoneDifference& difference : diff.zones) {
            zones.push_back(difference.zone);
        }
        EXPECT_EQ(zones, c.zones);
        EXPECT_EQ(diff.catalogOnly, c.catalogOnly);
        // Images are the same only if no zone differs and the catalog area does not either.
        EXPECT_EQ(diff.same(), c.zones.empty() && !c.catalogOnly);
        // Guards the access to the first entry; a list that is empty by mistake has already failed
        // the comparison above.
        if (!diff.zones.empty()) {
            EXPECT_EQ(diff.zones[0].program, c.program);
            EXPECT_EQ(diff.zones[0].nameChanged, c.nameChanged);
            EXPECT_EQ(diff.zones[0].firstFrame, c.firstFrame);
        }
    }
}

TEST(CompareCassettes, DescribesTheChange) {
    // The two parts are joined with a comma, and the zone's number is not part of the text.
    EXPECT_EQ(describeZoneDifference({3, true, ProgramChange::Changed, 12}),
              "name changed, program changed from frame 12");
    EXPECT_EQ(describeZoneDifference({3, false, ProgramChange::Emptied, 0}), "zone emptied");
}

TEST(WrittenCheck, NamesTheBlocksAndFramesThatReadBackOtherwise) {
    std::vector<std::uint8_t> sent(kZoneImageBytes);
    // A varying pattern, so that bytes compared at the wrong offset would not match by chance as
    // zeros would.
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<std::uint8_t>(i * 7);
    }
    std::vector<std::uint8_t> readBack = sent;
    EXPECT_TRUE(compareZoneBytes(2, sent, readBack).empty());
    // Byte i lies in block i / 256 and frame i / 4. Byte 1023 therefore ends block 3 and frame
    // 255, and byte 1024 opens block 4 and frame 256.
    readBack[4] ^= 1;     // N1, block 0
    readBack[7] ^= 1;     // N1 again
    readBack[1023] ^= 1;  // N255, block 3
    readBack[1024] ^= 1;  // N256, block 4
    // 4001 / 4 is 1000, one past the last frame, so this byte sets the flag for the words after
    // the frames and adds no frame number.
    readBack[4001] ^= 1;  // the checksum word, block 15
    const ZoneMismatch mismatch = compareZoneBytes(2, sent, readBack);
    // Two bytes differ in frame 1, yet block and frame are listed once each. In the message, zone
    // index 2 appears as 103.
    EXPECT_EQ(mismatch.blocks, (std::vector<int>{0, 3, 4, 15}));
    EXPECT_EQ(mismatch.frames, (std::vector<int>{1, 255, 256}));
    EXPECT_TRUE(mismatch.wordsAfterFrames);
    EXPECT_EQ(describeZoneMismatch(mismatch),
              "zone 103: blocks 0, 3-4, 15; frames 1, 255-256; the checksum and the words after "
              "it");
}

// The frame a message names is the one whose line the all-frames view numbers " N<frame>", so
// that the operator finds the change where the message says.
TEST(FrameNumbers, AreTheNNumbersOfTheProgramText) {
    // The first frame, its neighbour and the last one, where numbering that is off by one would
    // show. Frame 999 lies beyond the ten filled frames, so an empty frame is covered too.
    for (const int frame : {0, 1, 999}) {
        SCOPED_TRACE(frame);
        CassetteImage before = CassetteImage::formatted();
        putProgram(before, 5, 10, 3);
        CassetteImage after = before;
        const auto control = static_cast<std::size_t>(2 * frame);
        // One bit of the frame's control word is flipped. The cast is needed because the exclusive
        // or yields an int.
        after.zone(5)[control] = static_cast<std::uint16_t>(after.zone(5)[control] ^ 0x0800);

        const std::vector<std::string> beforeText =
            decodeZone(before.zone(5), kZoneFrames, 0, DecodeView::AllFrames);
        const std::vector<std::string> afterText =
            decodeZone(after.zone(5), kZoneFrames, 0, DecodeView::AllFrames);
        // This form of mismatch has no end for the second range, so the changed text must have at
        // least as many lines as the first.
        const auto [changedLine, unused] =
            std::mismatch(beforeText.begin(), beforeText.end(), afterText.begin());
        // Must stop the test here, as the end iterator cannot be dereferenced below.
        ASSERT_NE(changedLine, beforeText.end());
        const std::string shown = " N" + std::to_string(frame) + "   ";
        ASSERT_TRUE(changedLine->starts_with(shown)) << *changedLine;

        const CassetteDiff diff = compareCassettes(before, after);
        ASSERT_EQ(diff.zones.size(), 1u);
        EXPECT_EQ(describeZoneDifference(diff.zones[0]),
                  "program changed from frame " + std::to_string(frame));

        // Gives the zone's words as bytes in memory order, the form in which a write is compared
        // with its read-back.
        const auto bytes = [](const CassetteImage& image) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(image.zone(5).data());
            return std::vector<std::uint8_t>(data, data + kZoneImageBytes);
        };
        const ZoneMismatch mismatch = compareZoneBytes(5, bytes(before), bytes(after));
        // For frame 999 the flipped bit is in byte 3997, and 3997 / 4 gives 999 again, so both
        // comparisons name the frame that the text shows.
        EXPECT_EQ(mismatch.frames, std::vector<int>{frame});
        EXPECT_NE(describeZoneMismatch(mismatch).find("; frames " + std::to_string(frame)),
                  std::string::npos)
            << describeZoneMismatch(mismatch);
    }
}

TEST(WrittenCheck, NumberRanges) {
    // No numbers give an empty text, and a single number stands without a dash.
    EXPECT_EQ(numberRanges({}), "");
    EXPECT_EQ(numberRanges({4}), "4");
    // Two neighbours already form a range: 9 and 10 become 9-10.
    EXPECT_EQ(numberRanges({1, 2, 3, 7, 9, 10}), "1-3, 7, 9-10");
}

}  // namespace
}  // namespace zmu
