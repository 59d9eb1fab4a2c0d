// SPDX-License-Identifier: GPL-3.0-or-later
// What an image file would put on the cassette, and what about it looks wrong, for the question a
// restore asks before it writes anything.
#pragma once

#include <vector>

#include "storage/cassette_image.h"

namespace zmu {

struct ImageReview {
    std::vector<int> programZones;        // zones that hold a program, in order
    std::vector<int> checksumMismatches;  // program zones whose checksum word does not match
    std::vector<int> zonesWithoutMarks;   // zones whose words 2011..2023 are not all 1
    std::vector<int> namesNotText;        // zones whose catalog name holds control characters

    // True when nothing suggests the file is anything but a cassette image.
    bool looksLikeAnImage() const { return zonesWithoutMarks.empty() && namesNotText.empty(); }
    bool hasProblems() const { return !looksLikeAnImage() || !checksumMismatches.empty(); }
};

ImageReview reviewCassetteImage(const CassetteImage& image);

}  // namespace zmu
