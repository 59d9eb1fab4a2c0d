// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's recording: what each command saw goes to the archive, and a failure to record
// is one warning line in the command's report.
#include <cstring>

#include "session/cassette_controller.h"

namespace zmu {

namespace {

// Turns a cassette image or a cassette write into an archive event and hands it to the recorder.
// Both recording methods take their snapshots through zoneSnapshotsOf and end in record, which
// uses the recorder that setArchiveRecorder stored; the place stored with it is named in cassette
// events, while image file events name the file's path.
archive::ZoneImage imageOfZone(const CassetteImage& image, int zone) {
    archive::ZoneImage bytes{};
    std::memcpy(bytes.data(), image.zone(zone).data(), bytes.size());
    return bytes;
}

}  // namespace

std::vector<archive::ZoneSnapshot> zoneSnapshotsOf(const CassetteImage& image) {
    const ZoneNames names = image.names();
    std::vector<archive::ZoneSnapshot> zones;
    zones.reserve(kZoneCount);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        // Empty zones get a snapshot too, so a zone's number is also its index in the result.
        zones.push_back({zone, names[static_cast<std::size_t>(zone)], imageOfZone(image, zone)});
    }
    return zones;
}

// Only the pointer is kept, so the recorder must stay alive while commands may still record.
void CassetteController::setArchiveRecorder(ArchiveRecorder* recorder, std::string where) {
    recorder_ = recorder;
    archiveWhere_ = std::move(where);
}

void CassetteController::recordImageFile(const CassetteImage& image, const std::string& path,
                                         const std::string& operation, archive::Direction direction,
                                         CommandReporter& reporter) {
    record({direction, operation, path, zoneSnapshotsOf(image)}, reporter);
}

ArchiveEvent CassetteController::cassetteEvent(archive::Direction direction,
                                               const char* operation) const {
    // The zone list starts empty; recordWrittenCassette fills it in afterwards.
    return {direction, operation, archiveWhere_, {}};
}

void CassetteController::recordWrittenCassette(const CassetteWrite& write,
                                               const CassetteImage& image, const char* operation,
                                               CommandReporter& reporter) {
    // The event holds a snapshot of the whole image, which would be untrue of a write that stopped
    // before the catalog.
    if (!write.catalogReached) {
        return;  // the zones after a failed one are as they were
    }
    ArchiveEvent event = cassetteEvent(archive::Direction::WrittenTo, operation);
    event.zones = zoneSnapshotsOf(image);
    record(std::move(event), reporter);
}

void CassetteController::record(ArchiveEvent event, CommandReporter& reporter) {
    recordOrWarn(recorder_, event, reporter);
}

}  // namespace zmu
