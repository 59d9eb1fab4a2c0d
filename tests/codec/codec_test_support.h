// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the codec tests: zone images and frame comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "codec/frame.h"

namespace zmu::test {

struct FrameAt {
    int index;
    std::uint16_t control;
    std::uint16_t value;
};

inline constexpr int kZoneFrames = 1000;
inline constexpr int kParseBufferWords = 4096;

// 2000 words of empty frames followed by whatever is set, as a read zone leaves them.
inline std::vector<std::uint16_t> zoneWith(const std::vector<FrameAt>& frames,
                                           int frameCount = kZoneFrames) {
    std::vector<std::uint16_t> words(static_cast<std::size_t>(2 * frameCount));
    for (int i = 0; i < frameCount; ++i) {
        words[static_cast<std::size_t>(2 * i)] = kEmptyFrame.control;
    }
    for (const FrameAt& f : frames) {
        words[static_cast<std::size_t>(2 * f.index)] = f.control;
        words[static_cast<std::size_t>(2 * f.index + 1)] = f.value;
    }
    return words;
}

inline std::string hexWord(std::uint16_t word) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", word);
    return text;
}

// Every frame of words is the listed one, or an empty frame (0x8000, 0x0000) when not listed.
inline testing::AssertionResult holdsExactly(std::span<const std::uint16_t> words,
                                             const std::vector<FrameAt>& frames) {
    std::vector<std::uint16_t> expected(words.size());
    for (std::size_t i = 0; i < words.size(); i += 2) {
        expected[i] = kEmptyFrame.control;
    }
    for (const FrameAt& f : frames) {
        expected[static_cast<std::size_t>(2 * f.index)] = f.control;
        expected[static_cast<std::size_t>(2 * f.index + 1)] = f.value;
    }
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        if (words[i] != expected[i] || words[i + 1] != expected[i + 1]) {
            return testing::AssertionFailure()
                   << "frame " << i / 2 << " is " << hexWord(words[i]) << " "
                   << hexWord(words[i + 1]) << ", expected " << hexWord(expected[i]) << " "
                   << hexWord(expected[i + 1]);
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace zmu::test
