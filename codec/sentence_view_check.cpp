// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/sentence_view_check.h"

#include <algorithm>

#include "codec/frame.h"
#include "codec/program_parser.h"
#include "codec/zone_decoder.h"

namespace zmu {

namespace {

// "Все кадры", the Russian caption of the ALL kadr check box, in Windows-1251.
constexpr std::string_view kAllFramesRussian = "\xC2\xF1\xE5 \xEA\xE0\xE4\xF0\xFB";
// Shared by the writer and the reader of the note, so the two cannot drift apart; its leading "%"
// is what makes isSkipped pass over the note when the text is parsed.
constexpr std::string_view kNotePrefix = "%! sentence view: writing this text back changes frame ";

}  // namespace

// Does the round trip for real: decodes the words to sentence text, parses that text into a
// scratch buffer and compares the two frame by frame. Error lines are collected only because the
// parser needs somewhere to put them. The parser refills the buffer with empty frames and writes
// none from 1000 on, so a frame there is compared with the empty frame.
std::vector<int> framesSentenceViewChanges(std::span<const std::uint16_t> words, int frameCount) {
    const std::vector<std::string> lines = decodeZone(words, frameCount, 0, DecodeView::Sentences);
    std::vector<std::uint16_t> parsed(2 * kParseBufferFrames);
    std::vector<std::string> errorLines;
    parseProgramText(lines, parsed, errorLines);
    std::vector<int> changed;
    const int frames = std::min(frameCount, kParseBufferFrames);
    // Both words of a frame must exist: five words hold frames 0 and 1, and the odd last word is
    // left out.
    for (int i = 0; i < frames && 2 * static_cast<std::size_t>(i) + 1 < words.size(); ++i) {
        const auto at = 2 * static_cast<std::size_t>(i);
        const Frame original{words[at], words[at + 1]};
        const Frame back{parsed[at], parsed[at + 1]};
        const bool sameValue = original.value == back.value || isEmptyFrame(original);
        if (original.control != back.control || !sameValue) {
            changed.push_back(i);
        }
    }
    return changed;
}

std::string sentenceViewNote(const std::vector<int>& changedFrames) {
    if (changedFrames.empty()) {
        return {};
    }
    std::string note(kNotePrefix);
    note += std::to_string(changedFrames.front());
    // Changed frames 4, 9 and 12 give "frame 4 and 2 more".
    if (changedFrames.size() > 1) {
        note += " and " + std::to_string(changedFrames.size() - 1) + " more";
    }
    // The check box by both its captions: the note reads the same in either language's window.
    return note + "; read with ALL kadr (" + std::string(kAllFramesRussian) +
           ") checked to edit them";
}

std::optional<long> sentenceViewNoteFrame(std::string_view line) {
    if (!line.starts_with(kNotePrefix)) {
        return std::nullopt;
    }
    line.remove_prefix(kNotePrefix.size());
    long frame = 0;
    std::size_t digits = 0;
    // Stopping at six digits keeps the number within a 32-bit long, however long the run of digits
    // in an edited line.
    for (; digits < line.size() && digits < 6 && line[digits] >= '0' && line[digits] <= '9';
         ++digits) {
        frame = frame * 10 + (line[digits] - '0');
    }
    return digits == 0 ? std::nullopt : std::optional<long>(frame);
}

}  // namespace zmu
