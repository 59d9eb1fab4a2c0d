// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/cassette_diff.h"

#include <algorithm>

#include "storage/zone_state.h"

namespace zmu {

namespace {

// Compares two cassette images zone by zone and words each difference for the operator.
// compareCassettes sets the decoded names and the zone words side by side, leaves the kind of
// program change to programChange, and keeps only the zones that differ; describeZoneDifference
// turns one of them into text. Order matters throughout: the first image is the "before", the
// second the "after".
constexpr int kFrameWords = 2;

// Any state but Empty counts as holding a program. When both sides are empty, or neither is, the
// frames decide. firstFrame is written only for Changed.
ProgramChange programChange(std::span<const std::uint16_t, kZoneImageWords> first,
                            std::span<const std::uint16_t, kZoneImageWords> second,
                            int& firstFrame) {
    if (std::ranges::equal(first, second)) {
        return ProgramChange::None;
    }
    const bool firstEmpty = zoneState(first) == ZoneState::Empty;
    const bool secondEmpty = zoneState(second) == ZoneState::Empty;
    if (!firstEmpty && secondEmpty) {
        return ProgramChange::Emptied;
    }
    if (firstEmpty && !secondEmpty) {
        return ProgramChange::Filled;
    }
    const auto framesEnd = static_cast<std::ptrdiff_t>(kZoneFrames * kFrameWords);
    // Stops at the end of the frames, so that a difference in the checksum or behind it is not
    // taken for a changed frame.
    const auto [at, unused] =
        std::mismatch(first.begin(), first.begin() + framesEnd, second.begin());
    if (at == first.begin() + framesEnd) {
        return ProgramChange::OtherWordsOnly;
    }
    // Two words make a frame: a first difference at word 24 or 25 gives frame 12.
    firstFrame = static_cast<int>((at - first.begin()) / kFrameWords);
    return ProgramChange::Changed;
}

}  // namespace

CassetteDiff compareCassettes(const CassetteImage& first, const CassetteImage& second) {
    CassetteDiff diff;
    const ZoneNames firstNames = first.names();
    const ZoneNames secondNames = second.names();
    for (int zone = 0; zone < kZoneCount; ++zone) {
        ZoneDifference difference;
        difference.zone = zone;
        const auto index = static_cast<std::size_t>(zone);
        // Decoded names are compared, so differing bytes that do not show in a name end up in
        // catalogOnly instead.
        difference.nameChanged = firstNames[index] != secondNames[index];
        difference.program =
            programChange(first.zone(zone), second.zone(zone), difference.firstFrame);
        if (difference.nameChanged || difference.program != ProgramChange::None) {
            diff.zones.push_back(difference);
        }
    }
    const bool anyName = std::ranges::any_of(
        diff.zones, [](const ZoneDifference& difference) { return difference.nameChanged; });
    // Looks at names only: changed programs do not keep catalogOnly from being set, while a single
    // changed name does, whatever else differs in the area.
    diff.catalogOnly = !anyName && !std::ranges::equal(first.catalogArea(), second.catalogArea());
    return diff;
}

std::string describeZoneDifference(const ZoneDifference& difference) {
    std::vector<std::string> parts;
    if (difference.nameChanged) {
        parts.emplace_back("name changed");
    }
    switch (difference.program) {
        case ProgramChange::None:
            break;
        case ProgramChange::Changed:
            parts.push_back("program changed from frame " + std::to_string(difference.firstFrame));
            break;
        case ProgramChange::Emptied:
            parts.emplace_back("zone emptied");
            break;
        case ProgramChange::Filled:
            parts.emplace_back("zone filled");
            break;
        case ProgramChange::OtherWordsOnly:
            parts.emplace_back("checksum or other words changed");
            break;
    }
    std::string text;
    for (const std::string& part : parts) {
        // The separator goes before each part but the first, as in "name changed, zone emptied";
        // no parts give "".
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

}  // namespace zmu
