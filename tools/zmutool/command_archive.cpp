// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <map>

#include "archive/archive_time.h"
#include "archive/record_text.h"
#include "codec/cp1251.h"
#include "codec/line_diff.h"
#include "codec/text_lines.h"
#include "codec/zone_program_text.h"
#include "layout/memory_map.h"
#include "storage/utf8_path.h"
#include "tools/zmutool/archive_choice.h"
#include "tools/zmutool/archive_commands.h"
#include "tools/zmutool/archive_help.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/dump_file_name.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/help.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

namespace {

using archive::ProgramArchive;
using archive::ZoneVersion;

// ID, time, direction, label, name, PC and where, separated by tabs.
std::string versionLine(const ZoneVersion& version) {
    // Names are held in CP1251 and need converting for the UTF-8 output. The line break is left to
    // printVersions.
    return version.id + '\t' + archive::isoUtc(version.origin.timeUtc) + '\t' +
           archive::directionWord(version.origin.direction) + '\t' + labelOfZone(version.zone) +
           '\t' + shown(cp1251::toUtf8(version.name)) + '\t' + shown(version.origin.pc) + '\t' +
           shown(version.origin.where);
}

int printVersions(const std::vector<ZoneVersion>& versions, Io io) {
    std::string text;
    for (const ZoneVersion& version : versions) {
        text += versionLine(version) + '\n';
    }
    // The flush forces the text out now, so that a failed write shows in the stream's state before
    // the exit code is chosen. An empty list prints nothing and still counts as success.
    io.out << text << std::flush;
    if (!io.out) {
        return reportError(io, kExitUsageOrFile, "standard output", "cannot be written");
    }
    return kExitOk;
}

// The version's program text lines; nullopt after an error line for an ID the archive lacks or a
// zone image it cannot give.
std::optional<std::vector<std::string>> versionText(const ProgramArchive& archive,
                                                    const std::string& id, DecodeView view, Io io,
                                                    ZoneVersion* found = nullptr) {
    const std::optional<ZoneVersion> version = archive.find(id);
    if (!version) {
        reportError(io, kExitUsageOrFile, id,
                    "is no version in the archive (see 'zmutool archive log')");
        return std::nullopt;
    }
    // A version only refers to its zone image by content ID, so the lookup takes two steps, and
    // each has its own error text.
    const std::optional<archive::ZoneImage> image = archive.image(version->contentId);
    if (!image) {
        reportError(io, kExitUsageOrFile, id,
                    "its zone image " + version->contentId + " is missing or damaged in " +
                        shown(utf8FromPath(archive.folder())));
        return std::nullopt;
    }
    // Filled only once the image has been found too, so a caller that gets lines back may rely on
    // it.
    if (found != nullptr) {
        *found = *version;
    }
    // The copy takes its length from the image, so the image must not be larger than
    // kZoneImageWords 16-bit words.
    std::vector<std::uint16_t> words(kZoneImageWords);
    std::memcpy(words.data(), image->data(), image->size());
    return zoneProgramText(words, view);
}

int runLog(const Args& args, Io io, const ProgramArchive& archive) {
    int exitCode = kExitOk;
    const OptionSpec known{{}, {"--zone", "--name", "--since"}};
    // When nothing comes back, exitCode has been set by the call and is the command's result; the
    // other commands here follow the same pattern.
    const auto parsed = commandArguments("archive log", args, known, 0, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    archive::LogFilter filter;
    if (const std::optional<std::string> label = parsed->value("--zone")) {
        filter.zone = zoneArgument("archive log", *label, io);
        if (!filter.zone) {
            return kExitUsageOrFile;
        }
    }
    if (const std::optional<std::string> name = parsed->value("--name")) {
        // Names in the archive are CP1251, so the text to look for is converted before the filter
        // compares it.
        filter.nameContains = cp1251::fromUtf8(*name);
    }
    if (const std::optional<std::string> since = parsed->value("--since")) {
        filter.sinceUtc = archive::parseUtc(*since);
        // Without this check a mistyped date would leave the filter unset, as if --since had not
        // been given.
        if (!filter.sinceUtc) {
            return usageError(io, "archive log",
                              "--since '" + *since + "' is no date (YYYY-MM-DD[THH:MM:SS])");
        }
    }
    return printVersions(archive.log(filter), io);
}

int runSearch(const Args& args, Io io, const ProgramArchive& archive) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("archive search", args, {}, 1, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    // An empty word still counts as the one argument, but every text contains the empty string, so
    // it would select nothing in particular.
    if (parsed->positional[0].empty()) {
        return usageError(io, "archive search", "the text to search for is empty");
    }
    return printVersions(archive.search(cp1251::fromUtf8(parsed->positional[0])), io);
}

int runShow(const Args& args, Io io, const ProgramArchive& archive) {
    int exitCode = kExitOk;
    const OptionSpec known{{"--all-frames"}, {}};
    const auto parsed = commandArguments("archive show", args, known, 1, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    // Sentences is the default, and the view that export and diff always use; only show offers all
    // frames.
    const DecodeView view =
        parsed->has("--all-frames") ? DecodeView::AllFrames : DecodeView::Sentences;
    const auto lines = versionText(archive, parsed->positional[0], view, io);
    if (!lines) {
        return kExitUsageOrFile;
    }
    // Goes through the same writer as export, with the name that stands for standard output, so
    // both treat a failed write alike.
    return writeOutputFile(std::string(kStandardStream), joinTextLines(*lines), io)
               ? kExitOk
               : kExitUsageOrFile;
}

int runExport(const Args& args, Io io, const ProgramArchive& archive) {
    int exitCode = kExitOk;
    const OptionSpec known{{}, {"-o", "--output"}};
    const auto parsed = commandArguments("archive export", args, known, 1, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    // versionText fills this in; it is needed only to form a file name when no output option is
    // given.
    ZoneVersion version;
    const auto lines =
        versionText(archive, parsed->positional[0], DecodeView::Sentences, io, &version);
    if (!lines) {
        return kExitUsageOrFile;
    }
    // The parser sees -o and --output as two different options, so giving both is no error: "-o
    // A.TXT --output B.TXT" writes A.TXT.
    std::optional<std::string> outputPath = parsed->value("-o");
    if (!outputPath) {
        outputPath = parsed->value("--output");
    }
    if (!outputPath) {
        // Named as dump names a zone's file, in the current folder.
        outputPath = dumpFileName(version.zone, version.name);
    }
    if (!writeOutputFile(*outputPath, joinTextLines(*lines), io)) {
        return kExitUsageOrFile;
    }
    // With "-" the program text itself went to standard output, and a file name after it would
    // become part of that text.
    if (!io.quiet && !isStandardStream(*outputPath)) {
        io.out << *outputPath << '\n';
    }
    return kExitOk;
}

int runVersionDiff(const Args& args, Io io, const ProgramArchive& archive) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("archive diff", args, {}, 2, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& firstId = parsed->positional[0];
    const std::string& secondId = parsed->positional[1];
    // The versions are fetched one after the other, so if both IDs are unknown only the first is
    // reported.
    const auto first = versionText(archive, firstId, DecodeView::Sentences, io);
    if (!first) {
        return kExitUsageOrFile;
    }
    const auto second = versionText(archive, secondId, DecodeView::Sentences, io);
    if (!second) {
        return kExitUsageOrFile;
    }
    // Compares the program texts in the sentence view, not the zone images. Two versions whose
    // images differ only in what that view leaves out give no lines and count as equal. The IDs
    // serve as the names of the two sides.
    const std::vector<std::string> lines = unifiedDiff(*first, *second, firstId, secondId);
    if (lines.empty()) {
        return kExitOk;
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + '\n';
    }
    io.out << text << std::flush;
    if (!io.out) {
        return reportError(io, kExitUsageOrFile, "standard output", "cannot be written");
    }
    // Differing versions give the status 1 promised by the help, while a failed write has returned
    // kExitUsageOrFile above, so a script can tell the two apart.
    return kExitDataFault;
}

}  // namespace

int runArchive(const Args& args, Io io) {
    if (args.empty()) {
        return usageError(io, "archive", "no archive command given (see 'zmutool archive --help')");
    }
    const std::string& command = args[0];
    // Help and version are answered before the folder is looked at, so they work with no archive
    // configured.
    if (command == "--help" || command == "-h" || command == "help") {
        io.out << archiveCommandHelp("archive");
        return kExitOk;
    }
    if (command == "--version" || command == "-V") {
        io.out << versionLine();
        return kExitOk;
    }
    using Command = int (*)(const Args&, Io, ProgramArchive&);
    // import takes the archive by non-const reference and the others by const reference. Function
    // pointers do not convert between the two, so captureless lambdas bring the others to the one
    // Command type.
    static const std::map<std::string, Command> commands{
        {"log", [](const Args& a, Io i, ProgramArchive& p) { return runLog(a, i, p); }},
        {"search", [](const Args& a, Io i, ProgramArchive& p) { return runSearch(a, i, p); }},
        {"show", [](const Args& a, Io i, ProgramArchive& p) { return runShow(a, i, p); }},
        {"export", [](const Args& a, Io i, ProgramArchive& p) { return runExport(a, i, p); }},
        {"diff", [](const Args& a, Io i, ProgramArchive& p) { return runVersionDiff(a, i, p); }},
        {"import", runArchiveImport},
    };
    const auto found = commands.find(command);
    if (found == commands.end()) {
        return usageError(
            io, "archive",
            "unknown archive command '" + command + "' (see 'zmutool archive --help')");
    }
    // Checked after the command's name, so a misspelt command is reported as such even without a
    // folder. Recording may go without an archive, but these commands cannot, and openArchive
    // requires a folder that is not empty.
    if (io.archiveFolder.empty()) {
        return reportError(io, kExitUsageOrFile, "archive",
                           "no archive folder: name one with --archive DIR or ZMU_ARCHIVE");
    }
    const std::shared_ptr<ProgramArchive> archive = openArchive(io);
    // Drops the command's own name: "log --zone 105" reaches runLog as "--zone 105". The handler
    // gets only a reference, and the shared pointer above keeps the archive alive until it
    // returns.
    return found->second(Args(args.begin() + 1, args.end()), io, *archive);
}

}  // namespace zmu::tool
