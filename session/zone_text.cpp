// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/zone_text.h"

#include "codec/sentence_view_check.h"
#include "codec/text_lines.h"
#include "layout/memory_map.h"

namespace zmu {

// Decodes a zone's words to text lines, and joins them for a file. In sentence view one note on
// the frames the text would not give back goes in at index 1, behind the first line, which
// decodeZone must therefore supply.
std::vector<std::string> zoneReadLines(std::span<const std::uint16_t> zoneWords, DecodeView view) {
    std::vector<std::string> lines = decodeZone(zoneWords, kZoneFrames, 0, view);
    if (view == DecodeView::Sentences) {
        const std::vector<int> changed = framesSentenceViewChanges(zoneWords, kZoneFrames);
        if (!changed.empty()) {
            lines.insert(lines.begin() + 1, sentenceViewNote(changed));
        }
    }
    return lines;
}

std::string zoneReadText(std::span<const std::uint16_t> zoneWords, DecodeView view) {
    return joinTextLines(zoneReadLines(zoneWords, view));
}

}  // namespace zmu
