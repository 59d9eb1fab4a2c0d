// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/written_check.h"

#include <algorithm>

#include "layout/block.h"
#include "layout/memory_map.h"

namespace zmu {

namespace {

// Compares the bytes sent with the bytes read back and words the differences for a message.
// compareZoneBytes takes the block numbers from differingBlocks, then walks the bytes itself to
// find the frames and any difference behind them. describeZoneMismatch prints the resulting
// ZoneMismatch, with numberRanges shortening both lists. Both comparisons cover the length that
// the two spans share.
constexpr std::size_t kFrameBytes = 4;
constexpr std::size_t kFramesBytes = kZoneFrames * kFrameBytes;

}  // namespace

std::vector<int> differingBlocks(std::span<const std::uint8_t> sent,
                                 std::span<const std::uint8_t> readBack) {
    std::vector<int> blocks;
    const std::size_t size = std::min(sent.size(), readBack.size());
    for (std::size_t start = 0; start < size; start += kBlockBytes) {
        // The last block may be cut short by the end of the data, so its length is limited to what
        // remains.
        const std::size_t length = std::min<std::size_t>(kBlockBytes, size - start);
        if (!std::equal(sent.begin() + static_cast<std::ptrdiff_t>(start),
                        sent.begin() + static_cast<std::ptrdiff_t>(start + length),
                        readBack.begin() + static_cast<std::ptrdiff_t>(start))) {
            blocks.push_back(static_cast<int>(start / kBlockBytes));
        }
    }
    return blocks;
}

ZoneMismatch compareZoneBytes(int zone, std::span<const std::uint8_t> sent,
                              std::span<const std::uint8_t> readBack) {
    ZoneMismatch mismatch;
    mismatch.zone = zone;
    mismatch.blocks = differingBlocks(sent, readBack);
    const std::size_t size = std::min(sent.size(), readBack.size());
    for (std::size_t byte = 0; byte < size; ++byte) {
        if (sent[byte] == readBack[byte]) {
            continue;
        }
        if (byte >= kFramesBytes) {
            // Bytes are visited in rising order, so every frame has been compared by now and one
            // flag covers all that follows.
            mismatch.wordsAfterFrames = true;
            break;
        }
        const int frame = static_cast<int>(byte / kFrameBytes);
        // Bytes 513 and 514 both belong to frame 128. Because the bytes rise, a repeat can only
        // equal the last entry, and the list stays sorted, as numberRanges needs to form ranges.
        if (mismatch.frames.empty() || mismatch.frames.back() != frame) {
            mismatch.frames.push_back(frame);
        }
    }
    return mismatch;
}

std::string numberRanges(const std::vector<int>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t last = i;
        // For {2, 3, 9} last moves from index 0 to 1, giving "2-3"; the next round starts at index
        // 2 and gives "9".
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) {
            ++last;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(numbers[i]);
        if (last > i) {
            text += "-" + std::to_string(numbers[last]);
        }
        i = last + 1;
    }
    return text;
}

// Meant for a mismatch that has at least one block, since the block list is printed without a test
// for empty.
std::string describeZoneMismatch(const ZoneMismatch& mismatch) {
    std::string text = "zone " + std::to_string(zoneLabel(mismatch.zone)) + ": blocks " +
                       numberRanges(mismatch.blocks);
    if (!mismatch.frames.empty()) {
        text += "; frames " + numberRanges(mismatch.frames);
    }
    if (mismatch.wordsAfterFrames) {
        text += "; the checksum and the words after it";
    }
    return text;
}

}  // namespace zmu
