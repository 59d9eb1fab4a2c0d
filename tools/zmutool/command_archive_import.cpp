// SPDX-License-Identifier: GPL-3.0-or-later
// Old backups into the archive: image files with all their zones, program text files as the zone
// a zone write would make of them, each with its file's time, once.
#include <chrono>
#include <cstring>
#include <filesystem>

#include "codec/cp1251.h"
#include "codec/program_parser.h"
#include "codec/text_lines.h"
#include "layout/memory_map.h"
#include "session/cassette_controller.h"
#include "storage/buffers.h"
#include "storage/file_io.h"
#include "storage/image_file_reader.h"
#include "storage/text_file.h"
#include "storage/utf8_path.h"
#include "storage/zone_image.h"
#include "tools/zmutool/archive_choice.h"
#include "tools/zmutool/archive_commands.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

namespace {

namespace fs = std::filesystem;
using archive::ZoneSnapshot;

// Brings old backup files into the archive, each under the time its file was last changed. For
// every path, runArchiveImport takes that time, tries the file as a cassette image and otherwise
// parses it as program text into one zone, numbered by --zone or by the file name. The zones are
// added under an origin holding the operation, the absolute path and the file time;
// importedAlready looks for those same three values, so a repeated run skips the file. A file that
// fails is reported and the loop goes on, while an archive error ends the command.
std::optional<std::int64_t> fileTimeUtc(const std::string& path) {
    std::error_code error;
    // The error_code overload hands a missing file back through error instead of throwing, so the
    // caller can report it and go on to the next path.
    const fs::file_time_type changed = fs::last_write_time(pathFromUtf8(path), error);
    if (error) {
        return std::nullopt;
    }
    // The epoch of file_clock is up to the implementation, so the time is moved to the system
    // clock before it is counted. The result is whole seconds since 1970-01-01 UTC.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(changed).time_since_epoch())
        .count();
}

// The zone a text file's name starts with ("105_VAL.TXT", "105.txt"), and the rest as its name.
std::optional<int> zoneOfFileName(const std::string& stem, std::string& name) {
    if (stem.size() < 3) {
        return std::nullopt;
    }
    const std::optional<int> zone = zoneFromLabel(stem.substr(0, 3));
    // A stem longer than the label needs a separator as its fourth character: "105_VAL" and "105
    // VAL" pass this test, "105VAL" does not. On refusal name keeps what it held.
    if (!zone || (stem.size() > 3 && stem[3] != '_' && stem[3] != ' ')) {
        return std::nullopt;
    }
    // "105_VAL" gives "VAL"; "105" and "105_" give an empty name. The caller passes one string as
    // both stem and name, so stem must not be read after this assignment.
    name = stem.size() > 4 ? stem.substr(4) : "";
    return zone;
}

// The zone image a zone write makes of the text: its frames, their checksum and the words a
// freshly formatted zone holds; nullopt when the text does not parse.
std::optional<archive::ZoneImage> zoneImageOfText(const std::string& text) {
    Buffers buffers;
    std::vector<std::string> errors;
    // Parsing comes first because the image is assembled from the same Buffers object. The error
    // texts are dropped here; the caller's message points to 'zmutool check' for them.
    if (!parseProgramText(splitTextLines(text), buffers.parse(), errors)) {
        return std::nullopt;
    }
    assembleZoneImage(buffers);
    archive::ZoneImage image{};
    std::memcpy(image.data(), buffers.transferBytes(), image.size());
    return image;
}

// Whether the archive holds an import of this file as it is now.
bool importedAlready(const archive::ProgramArchive& archive, const std::string& where,
                     std::int64_t timeUtc, const std::vector<ZoneSnapshot>& zones) {
    archive::LogFilter filter;
    // One zone is enough to find an earlier import, since all zones of a file are added under one
    // origin. The list must not be empty, or front() is undefined. The filter narrows the log; the
    // comparisons in the loop decide.
    filter.zone = zones.front().zone;
    filter.sinceUtc = timeUtc;
    for (const archive::ZoneVersion& version : archive.log(filter)) {
        if (version.origin.operation == "import" && version.origin.where == where &&
            version.origin.timeUtc == timeUtc) {
            return true;
        }
    }
    return false;
}

}  // namespace

int runArchiveImport(const Args& args, Io io, archive::ProgramArchive& archive) {
    std::string error;
    const OptionSpec known{{}, {"--zone"}};
    std::optional<ParsedArguments> parsed = parseArguments(args, known, error);
    int exitCode = kExitOk;
    // Any number of files: the help and the usage errors as every command has them.
    if (!parsed || parsed->help || parsed->version || parsed->positional.empty()) {
        // With no path given, asking for one positional argument makes commandArguments report the
        // usage error. It also sets the exit code returned here.
        const std::size_t one = parsed && parsed->positional.empty() ? 1 : 0;
        commandArguments("archive import", args, known, one, io, exitCode);
        return exitCode;
    }
    io.quiet = io.quiet || parsed->quiet;
    std::optional<int> zoneAsked;
    if (const std::optional<std::string> label = parsed->value("--zone")) {
        zoneAsked = zoneArgument("archive import", *label, io);
        if (!zoneAsked) {
            return kExitUsageOrFile;
        }
    }
    const RecorderIdentity identity = identityOfThisProgram("zmutool");
    // Holds the greatest exit code met so far, so one bad file neither stops the others nor is
    // hidden by a later success.
    int worst = kExitOk;
    for (const std::string& path : parsed->positional) {
        if (isStandardStream(path)) {
            worst =
                std::max(worst, reportError(io, kExitUsageOrFile, path,
                                            "an import needs a file: its time is the record's"));
            continue;
        }
        const std::optional<std::int64_t> time = fileTimeUtc(path);
        // Only whether this read succeeds matters: the content is read again below, as an image or
        // as text.
        const std::optional<std::string> bytes =
            time ? readFileStart(path, kImageDataBytes + 65536) : std::nullopt;
        if (!bytes) {
            worst = std::max(worst, reportError(io, kExitUsageOrFile, path, "cannot be read"));
            continue;
        }
        std::vector<ZoneSnapshot> zones;
        const ImageFileRead image = readCassetteImageFile(path);
        if (image.image) {
            zones = zoneSnapshotsOf(*image.image);
        } else {
            const std::optional<std::string> text = readProgramFile(path, io);
            if (!text) {
                worst = std::max(worst, kExitUsageOrFile);
                continue;
            }
            std::string name = utf8FromPath(pathFromUtf8(path).stem());
            // If the stem carries no zone label, name stays the whole stem, which then names the
            // zone given with --zone. If it does carry one, the label is cut off the name even
            // when --zone overrides the number.
            std::optional<int> zone = zoneOfFileName(name, name);
            if (zoneAsked) {
                zone = zoneAsked;
            }
            if (!zone) {
                worst = std::max(worst, reportError(io, kExitUsageOrFile, path,
                                                    "names no zone: give one with --zone"));
                continue;
            }
            const std::optional<archive::ZoneImage> zoneImage = zoneImageOfText(*text);
            if (!zoneImage) {
                worst = std::max(worst, reportError(io, kExitDataFault, path,
                                                    "does not parse as program text "
                                                    "(see 'zmutool check')"));
                continue;
            }
            zones.push_back({*zone, cp1251::fromUtf8(name), *zoneImage});
        }
        // An absolute path makes the same file match its earlier record whatever directory the
        // command is run from.
        const std::string where = absolutePath(path);
        if (importedAlready(archive, where, *time, zones)) {
            if (!io.quiet) {
                io.out << shown(path) << ": in the archive already\n";
            }
            continue;
        }
        archive::Origin origin;
        // The time, operation and path set here are what importedAlready compares; changing how
        // one is written without the other would import known files again.
        origin.timeUtc = *time;
        origin.direction = archive::Direction::ReadFrom;
        origin.operation = "import";
        origin.where = where;
        origin.program = identity.program;
        origin.pc = identity.pc;
        origin.user = identity.user;
        try {
            archive.add(origin, zones);
        } catch (const archive::ArchiveError& failure) {
            // Returns at once with this code: the paths after this one are not tried.
            return reportError(io, kExitUsageOrFile, "archive", failure.what());
        }
        if (!io.quiet) {
            io.out << shown(path) << ": " << zones.size()
                   << (zones.size() == 1 ? " zone" : " zones") << " imported\n";
        }
    }
    return worst;
}

}  // namespace zmu::tool
