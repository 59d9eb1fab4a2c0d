// SPDX-License-Identifier: GPL-3.0-or-later
// How one cassette image differs from another, zone by zone: the operator's "what is different
// from the backup?".
#pragma once

#include <string>
#include <vector>

#include "storage/cassette_image.h"

namespace zmu {

enum class ProgramChange {
    None,
    Changed,         // both hold a program, and the frames differ (see firstFrame)
    Emptied,         // the first held a program, the second holds none
    Filled,          // the first held none, the second holds one
    OtherWordsOnly,  // the frames are the same; the checksum or the words after it differ
};

struct ZoneDifference {
    int zone = 0;
    bool nameChanged = false;
    ProgramChange program = ProgramChange::None;
    // When the program changed: the first frame that differs, by the N number its text shows.
    int firstFrame = 0;
};

struct CassetteDiff {
    std::vector<ZoneDifference> zones;  // only the zones that differ, in order
    // The catalog area differs where no name does (the bytes after a name, the words after the
    // catalog).
    bool catalogOnly = false;

    bool same() const { return zones.empty() && !catalogOnly; }
};

CassetteDiff compareCassettes(const CassetteImage& first, const CassetteImage& second);

// "name changed", "program changed from frame 12" (N12), "zone emptied", ... joined with ", ".
std::string describeZoneDifference(const ZoneDifference& difference);

}  // namespace zmu
