// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the frames of a zone image into lines of NC-31 program text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zmu {

enum class DecodeView {
    Sentences,  // one line per sentence, empty frames at a sentence start left out
    AllFrames,  // one line per frame, "*" after each frame whose sentence goes on
};

// Decodes frameCount frames starting at word slot * 2002 of words and returns the lines to append
// to the text area, header "%0" first and "^" last. The lines are plain ASCII, so they are valid
// Windows-1251 as they stand. Never reads past the words it is given.
std::vector<std::string> decodeZone(std::span<const std::uint16_t> words, int frameCount, int slot,
                                    DecodeView view);

// The same lines joined with CR LF after each, as a zone read leaves the text area.
std::string decodeZoneText(std::span<const std::uint16_t> words, int frameCount, int slot,
                           DecodeView view);

}  // namespace zmu
