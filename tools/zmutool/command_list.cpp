// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/cp1251.h"
#include "storage/zone_name.h"
#include "storage/zone_state.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

int runList(const Args& args, Io io) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("list", args, {}, 1, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& imagePath = parsed->positional[0];
    const std::optional<ImageFileRead> read = readImageZones(imagePath, io);
    if (!read) {
        return kExitUsageOrFile;
    }
    const CassetteImage& image = *read->image;
    const ZoneNames names = image.names();
    bool mismatch = false;
    // A partial backup's rows end with the last zone it holds; the warning said which are missing.
    for (int zone = 0; zone < read->zonesHeld; ++zone) {
        const ZoneState state = zoneState(image.zone(zone));
        mismatch = mismatch || state == ZoneState::ChecksumMismatch;
        // A name from the image may hold any byte; a tab or a line end must not break the line.
        io.out << labelOfZone(zone) << '\t'
               << cp1251::toUtf8(escapeControlCharacters(names[static_cast<std::size_t>(zone)]))
               << '\t' << zoneStateText(state) << '\n';
    }
    return mismatch || read->zonesHeld < kZoneCount ? kExitDataFault : kExitOk;
}

}  // namespace zmu::tool
