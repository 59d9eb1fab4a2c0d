// SPDX-License-Identifier: GPL-3.0-or-later
// device read and device write: one zone, as the window's zone read and zone write.
#include <optional>

#include "codec/cp1251.h"
#include "codec/program_parser.h"
#include "codec/text_lines.h"
#include "layout/memory_map.h"
#include "session/report_lines.h"
#include "storage/text_file.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/device_commands.h"
#include "tools/zmutool/device_connection.h"
#include "tools/zmutool/device_reporter.h"
#include "tools/zmutool/device_support.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/zone_label.h"
#include "tools/zmutool/zone_name_argument.h"
#include "tools/zmutool/zone_write.h"

namespace zmu::tool {

// Moves one zone between the cassette in the adapter and text: reading prints or saves the zone's
// decoded lines, writing sends a program file into the zone. Both commands settle their arguments
// first, and the write also its name and text, so a wrong label or an unreadable file ends them
// before the adapter is opened. Once open() has been called, each return goes through finish(),
// which adds the link's reason to a failure and writes the link log if one was asked for.
int runDeviceRead(const Args& args, Io io) {
    int exitCode = kExitOk;
    const OptionSpec known = deviceOptions({{"--all-frames"}, {"-o", "--output"}});
    const auto parsed = commandArguments("device read", args, known, 1, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::optional<int> zone = zoneArgument("device read", parsed->positional[0], io);
    if (!zone) {
        return kExitUsageOrFile;
    }
    // The short spelling wins: with both "-o a.txt" and "--output b.txt" the text goes to a.txt.
    // With neither, outputPath stays empty and the text goes to standard output.
    std::optional<std::string> outputPath = parsed->value("-o");
    if (!outputPath) {
        outputPath = parsed->value("--output");
    }
    DeviceReporter reporter(progressStream(*parsed, io), io);
    DeviceConnection device("zmutool device read", io, *parsed);
    // A read needs a cassette but no zone names, so the catalog is not read here, unlike in the
    // write below.
    exitCode = device.open(io, CassetteNeed::Cassette, reporter);
    if (exitCode != kExitOk) {
        return device.finish(io, exitCode);
    }
    // readZone takes no zone number: the zone must be selected before it is called.
    device.controller().selectZone(*zone);
    const DecodeView view =
        parsed->has("--all-frames") ? DecodeView::AllFrames : DecodeView::Sentences;
    const LinkStatus status = device.controller().readZone(view, reporter);
    // The bar is ended whether or not the read succeeded, before an error line or the zone's text
    // is written.
    reporter.endBar();
    if (status != LinkStatus::Ok) {
        // The 0 given here is not used as the exit status; that comes from exitCodeFor below, so a
        // missing cassette and a failed link end differently.
        reportError(io, 0, "",
                    "zone " + labelOfZone(*zone) + " cannot be read: " + linkStatusText(status));
        return device.finish(io, exitCodeFor(status));
    }
    // readZone returns only a status; the decoded lines were gathered by the reporter passed to
    // it.
    const std::string text = joinTextLines(reporter.lines());
    if (outputPath && *outputPath != "-") {
        return device.finish(io,
                             writeOutputFile(*outputPath, text, io) ? kExitOk : kExitUsageOrFile);
    }
    io.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return device.finish(io, kExitOk);
}

int runDeviceWrite(const Args& args, Io io) {
    int exitCode = kExitOk;
    const OptionSpec known = cassetteWriteOptions({{"--force", "-f"}, {"--name"}});
    const auto parsed = commandArguments("device write", args, known, 2, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const bool force = parsed->has("--force") || parsed->has("-f");
    const std::optional<int> zone = zoneArgument("device write", parsed->positional[0], io);
    if (!zone) {
        return kExitUsageOrFile;
    }
    const std::string& textPath = parsed->positional[1];
    const std::optional<std::string> name = zoneName(*parsed, textPath, io);
    if (!name) {
        return kExitUsageOrFile;
    }
    // Read whole before the adapter is taken: a slow pipe must not keep the window from it.
    const std::optional<std::string> text = readProgramFile(textPath, io);
    if (!text) {
        return kExitUsageOrFile;
    }
    DeviceReporter reporter(progressStream(*parsed, io), io);
    DeviceConnection device("zmutool device write", io, *parsed);
    // Names makes open() read the catalog as well, so a catalog that cannot be read stops the
    // command before anything is written to the zone.
    exitCode = device.open(io, CassetteNeed::Names, reporter);
    if (exitCode != kExitOk) {
        return device.finish(io, exitCode);
    }
    // Must be set before writeZoneText, which is handed the same controller to write with.
    device.controller().setZoneWriteReadBack(readBackOf(*parsed));
    return device.finish(io, writeZoneText(device.controller(), reporter,
                                           {*zone, textPath, *text, *name, force}, io));
}

}  // namespace zmu::tool
