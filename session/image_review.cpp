// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/image_review.h"

#include "layout/memory_map.h"
#include "storage/zone_name.h"
#include "storage/zone_state.h"

namespace zmu {

// Sorts the zones of an image into lists by state, marks and name, visiting them in ascending
// order, so each list is in zone order. One zone may appear in several lists.
ImageReview reviewCassetteImage(const CassetteImage& image) {
    ImageReview review;
    const ZoneNames names = image.names();
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const auto words = image.zone(zone);
        switch (zoneState(words)) {
            case ZoneState::Empty:
                break;
            case ZoneState::ChecksumMismatch:
                review.checksumMismatches.push_back(zone);
                // A program with a wrong checksum is still a program, so the zone is listed in
                // both places.
                [[fallthrough]];
            case ZoneState::Ok:
                review.programZones.push_back(zone);
                break;
        }
        // Checked for empty zones too.
        if (!hasZoneImageMarks(words)) {
            review.zonesWithoutMarks.push_back(zone);
        }
        if (!controlCharactersIn(names[static_cast<std::size_t>(zone)]).empty()) {
            review.namesNotText.push_back(zone);
        }
    }
    return review;
}

}  // namespace zmu
