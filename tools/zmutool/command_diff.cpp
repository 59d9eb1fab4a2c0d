// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "codec/line_diff.h"
#include "codec/zone_decoder.h"
#include "storage/cassette_diff.h"
#include "storage/zone_name.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/diff_report.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

namespace {

// A name as the terminal shows it: a control character as \xHH.
std::string shownName(const std::string& cp1251Name) {
    return quoted(cp1251::toUtf8(escapeControlCharacters(cp1251Name)));
}

// "105: name "OLD" -> "NEW"; program changed from frame 12"
std::string zoneLine(const ZoneDifference& difference, const ZoneNames& firstNames,
                     const ZoneNames& secondNames) {
    const auto index = static_cast<std::size_t>(difference.zone);
    std::string line = labelOfZone(difference.zone) + ":";
    // The name flag is passed as false because the name part is put together here, where both
    // names are at hand; the description then covers the program alone and is empty when the
    // program is the same.
    std::string program =
        describeZoneDifference({difference.zone, false, difference.program, difference.firstFrame});
    // The semicolon joins two parts and appears only when both exist: a renamed zone with the same
    // program gives "105: name "OLD" -> "NEW"", and a changed program under the same name gives
    // "105: " and the description.
    if (difference.nameChanged) {
        line += " name " + shownName(firstNames[index]) + " -> " + shownName(secondNames[index]);
        if (!program.empty()) {
            line += ";";
        }
    }
    if (!program.empty()) {
        line += " " + program;
    }
    return line;
}

}  // namespace

// Prints a summary line for each differing zone, then the program texts' unified diffs, so the
// whole extent shows before the details. Equal cassettes print nothing and return kExitOk.
int reportCassetteDiff(const CassetteImage& first, const std::string& firstName,
                       const CassetteImage& second, const std::string& secondName, Io io) {
    const CassetteDiff diff = compareCassettes(first, second);
    if (diff.same()) {
        return kExitOk;
    }
    const ZoneNames firstNames = first.names();
    const ZoneNames secondNames = second.names();
    for (const ZoneDifference& difference : diff.zones) {
        io.out << zoneLine(difference, firstNames, secondNames) << '\n';
    }
    if (diff.catalogOnly) {
        io.out << "catalog: the bytes beside the names differ\n";
    }
    for (const ZoneDifference& difference : diff.zones) {
        // A zone that differs in name only has been told in the summary; its program has no lines
        // to compare.
        if (difference.program == ProgramChange::None) {
            continue;
        }
        // Both sides are decoded in the same view from frame 0 over the full zone, so their lines
        // match up. The headers join file and label, as in "old.img:105" against "new.img:105".
        const std::vector<std::string> lines = unifiedDiff(
            decodeZone(first.zone(difference.zone), kZoneFrames, 0, DecodeView::Sentences),
            decodeZone(second.zone(difference.zone), kZoneFrames, 0, DecodeView::Sentences),
            firstName + ":" + labelOfZone(difference.zone),
            secondName + ":" + labelOfZone(difference.zone));
        for (const std::string& line : lines) {
            io.out << line << '\n';
        }
    }
    // Output may still be buffered, and a full disk may show only at the flush. Without this check
    // a truncated report would end with the status for "different" instead of the one for trouble.
    io.out.flush();
    if (!io.out) {
        return reportError(io, kExitUsageOrFile, "standard output", "cannot be written");
    }
    // Not a failure here: this status tells the caller that the cassettes differ.
    return kExitDataFault;
}

int runDiff(const Args& args, Io io) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("diff", args, {}, 2, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& firstPath = parsed->positional[0];
    const std::string& secondPath = parsed->positional[1];
    // The two images are read one after the other, and the first that cannot be read ends the
    // command with the status for trouble, so it is not mistaken for a difference.
    const std::optional<ImageFileRead> first = readImageFile(firstPath, io);
    if (!first) {
        return kExitUsageOrFile;
    }
    const std::optional<ImageFileRead> second = readImageFile(secondPath, io);
    if (!second) {
        return kExitUsageOrFile;
    }
    // The paths go along as typed, since they become the file names in the diff headers.
    return reportCassetteDiff(*first->image, firstPath, *second->image, secondPath, io);
}

}  // namespace zmu::tool
