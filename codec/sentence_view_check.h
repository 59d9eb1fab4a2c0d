// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the sentence view of a zone gives its frames back when the text is written again. It
// cannot always: an empty frame that ends a sentence, or one with control word 0x0000 inside it,
// leaves only a space, which the parser does not read as a frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zmu {

// The frames (0..frameCount-1 of words, as the decoder reads them) that parsing the sentence
// view's text would change: another control word, or another value word where the frame is not
// empty. Empty when the text gives every frame back.
std::vector<int> framesSentenceViewChanges(std::span<const std::uint16_t> words, int frameCount);

// The "%" line a zone read adds in the sentence view when frames would change: the parser skips
// it, and the check warns about it before the text is written back.
std::string sentenceViewNote(const std::vector<int>& changedFrames);

// The first changed frame that a note line names; nullopt for any other line.
std::optional<long> sentenceViewNoteFrame(std::string_view line);

}  // namespace zmu
