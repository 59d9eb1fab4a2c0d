// SPDX-License-Identifier: GPL-3.0-or-later
// What a read-back after a write found: the blocks, and in a zone the frames, that the cassette
// holds otherwise than they were sent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zmu {

// Block numbers (from 0, counted from the transfer's first block) whose bytes differ.
std::vector<int> differingBlocks(std::span<const std::uint8_t> sent,
                                 std::span<const std::uint8_t> readBack);

struct ZoneMismatch {
    int zone = 0;
    std::vector<int> blocks;  // of the zone's 16, from 0
    std::vector<int> frames;  // by the N numbers the program text shows (from 0)
    // The checksum word or the words after it differ.
    bool wordsAfterFrames = false;

    bool empty() const { return blocks.empty(); }
};

// The zone image as sent against the same as read back (4096 bytes each).
ZoneMismatch compareZoneBytes(int zone, std::span<const std::uint8_t> sent,
                              std::span<const std::uint8_t> readBack);

// A whole-cassette write read back: the zones and the catalog blocks that differ.
struct WriteCheck {
    std::vector<ZoneMismatch> zones;
    std::vector<int> catalogBlocks;  // of the catalog's 10, from 0

    bool clean() const { return zones.empty() && catalogBlocks.empty(); }
};

// Numbers as short ranges: {1, 2, 3, 7} gives "1-3, 7".
std::string numberRanges(const std::vector<int>& numbers);

// "zone 105: blocks 2, 7; frames 128-129, 448": blocks counted from 0, as the adapter does, and
// frames by their N numbers.
std::string describeZoneMismatch(const ZoneMismatch& mismatch);

}  // namespace zmu
