// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/zone_program_text.h"

#include "codec/sentence_view_check.h"
#include "layout/memory_map.h"

namespace zmu {

// Decodes the zone from slot 0, then, for the sentence view alone, compares frames and adds a note
// if any would change.
std::vector<std::string> zoneProgramText(std::span<const std::uint16_t> zoneWords,
                                         DecodeView view) {
    std::vector<std::string> lines = decodeZone(zoneWords, kZoneFrames, 0, view);
    if (view == DecodeView::Sentences) {
        const std::vector<int> changed = framesSentenceViewChanges(zoneWords, kZoneFrames);
        if (!changed.empty()) {
            // decodeZone gives "%0" and "^" even for no words, so begin() + 1 always exists.
            lines.insert(lines.begin() + 1, sentenceViewNote(changed));
        }
    }
    return lines;
}

}  // namespace zmu
