// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>

#include "codec/cp1251.h"
#include "codec/text_lines.h"
#include "codec/zone_program_text.h"
#include "storage/utf8_path.h"
#include "storage/zone_state.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/dump_file_name.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

namespace fs = std::filesystem;

// Writes each zone that is not empty to its own text file in a folder, which is made if it is not
// there. Damaged zones are written too, with a warning, and the exit status tells of them at the
// end. Files already written stay when a later one fails.
int runDump(const Args& args, Io io) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("dump", args, {}, 2, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& imagePath = parsed->positional[0];
    const std::string& folder = parsed->positional[1];
    const std::optional<ImageFileRead> read = readImageZones(imagePath, io);
    if (!read) {
        return kExitUsageOrFile;
    }
    const CassetteImage& image = *read->image;
    std::error_code ec;
    // The paths printed use the system's own separator throughout ("папка\выгрузка\103.txt" on
    // Windows, never a mix).
    const fs::path folderPath = pathFromUtf8(folder).make_preferred();
    fs::create_directories(folderPath, ec);
    // The second test catches a path that raised no error and still is no folder. It may clear or
    // set ec, so the message adds the system's reason only when there is one.
    if (ec || !fs::is_directory(folderPath, ec)) {
        return reportError(io, kExitUsageOrFile, folder,
                           "cannot be made a folder" + (ec ? " (" + ec.message() + ")" : ""));
    }

    const ZoneNames names = image.names();
    bool mismatch = false;
    // A partial backup holds fewer than kZoneCount zones, and the loop stops at the last one held.
    for (int zone = 0; zone < read->zonesHeld; ++zone) {
        const ZoneState state = zoneState(image.zone(zone));
        if (state == ZoneState::Empty) {
            continue;
        }
        const std::string label = labelOfZone(zone);
        // A mismatch is remembered and does not stop the dump: the text is still worth having, and
        // the zones after it may be sound.
        if (state == ZoneState::ChecksumMismatch) {
            mismatch = true;
            reportWarning(io, imagePath, "zone " + label + ": checksum mismatch");
        }
        const std::string path = utf8FromPath(
            folderPath / pathFromUtf8(dumpFileName(zone, names[static_cast<std::size_t>(zone)])));
        const std::string text =
            joinTextLines(zoneProgramText(image.zone(zone), DecodeView::Sentences));
        if (!writePlainFileInFolder(path, text, io)) {
            return kExitUsageOrFile;
        }
        if (!io.quiet) {
            io.out << shown(path) << '\n';
        }
    }
    // The condition groups as (mismatch || zones missing): either one gives kExitDataFault, even
    // though every file was written.
    return mismatch || read->zonesHeld < kZoneCount ? kExitDataFault : kExitOk;
}

}  // namespace zmu::tool
