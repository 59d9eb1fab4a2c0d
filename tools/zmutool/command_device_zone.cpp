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

namespace zmu::tool {

namespace {}  // namespace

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
    std::optional<std::string> outputPath = parsed->value("-o");
    if (!outputPath) {
        outputPath = parsed->value("--output");
    }
    DeviceReporter reporter(progressStream(*parsed, io));
    DeviceConnection device("zmutool device read", *parsed);
    exitCode = device.open(io, CassetteNeed::Cassette, reporter);
    if (exitCode != kExitOk) {
        return device.finish(io, exitCode);
    }
    device.controller().selectZone(*zone);
    const DecodeView view =
        parsed->has("--all-frames") ? DecodeView::AllFrames : DecodeView::Sentences;
    const LinkStatus status = device.controller().readZone(view, reporter);
    reporter.endBar();
    if (status != LinkStatus::Ok) {
        reportError(io, 0, "",
                    "zone " + labelOfZone(*zone) + " cannot be read: " + linkStatusText(status));
        return device.finish(io, exitCodeFor(status));
    }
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
    DeviceReporter reporter(progressStream(*parsed, io));
    DeviceConnection device("zmutool device write", *parsed);
    exitCode = device.open(io, CassetteNeed::Names, reporter);
    if (exitCode != kExitOk) {
        return device.finish(io, exitCode);
    }
    CassetteController& controller = device.controller();
    controller.selectZone(*zone);
    controller.setZoneWriteReadBack(readBackOf(*parsed));
    const std::string label = labelOfZone(*zone);
    const ZoneWritePlan plan = controller.planZoneWrite(splitTextLines(*text), reporter);
    reporter.endBar();
    // The parser's marks and the refusal, as put prints them; the window's "O. K." is the exit 0.
    printLines(reporter.takeLines(), io, {kOkLine});
    writeProgramDiagnostics(textPath, plan.verdict.diagnostics, io);
    switch (plan.step) {
        case ZoneWriteStep::HoldsReportLines:
            return device.finish(
                io, reportError(io, kExitDataFault, inputName(textPath),
                                "holds the report line " +
                                    tool::quoted(cp1251::toUtf8(plan.verdict.reportLine)) +
                                    " of a command, not program text; zone " + label +
                                    " left as it was"));
        case ZoneWriteStep::NotParsed:
            return device.finish(
                io, reportError(io, kExitDataFault, inputName(textPath),
                                (plan.verdict.conversionError
                                     ? cp1251::toUtf8(*plan.verdict.conversionError)
                                     : std::string("the program text does not parse")) +
                                    "; zone " + label + " left as it was"));
        case ZoneWriteStep::Planned:
            break;
        default:
            reportError(io, 0, "",
                        "zone " + label + " left as it was: " + linkStatusText(plan.status));
            return device.finish(io, exitCodeFor(plan.status));
    }
    // Text that parses, but surely not as meant, goes to the cassette only when asked for; the
    // command itself is the confirmation of what it overwrites.
    if (plan.asksAboutWarnings() && !force) {
        return device.finish(
            io, reportError(io, kExitDataFault, inputName(textPath),
                            "has " + warningSummary(plan.verdict.warnings) + "; zone " + label +
                                " left as it was (--force writes the zone all the same)"));
    }
    const ZoneWriteResult result = controller.commitZoneWrite(plan, reporter);
    reporter.endBar();
    printLines(reporter.takeLines(), io, {kOkLine});
    switch (result.step) {
        case ZoneWriteStep::ZoneNotVerified:
            if (result.status != LinkStatus::Ok) {
                reportError(io, 0, "",
                            "zone " + label + " was written, but reading it back failed: " +
                                linkStatusText(result.status) + "; its name is unchanged");
                return device.finish(io, exitCodeFor(result.status));
            }
            reportError(io, 0, "",
                        "zone " + label +
                            " reads back otherwise than it was written (see the Verify line); "
                            "its name is unchanged");
            return device.finish(io, kExitWriteError);
        case ZoneWriteStep::ZoneWritten:
            break;
        default:
            reportError(io, 0, "",
                        "the write of zone " + label +
                            " stopped: " + linkStatusText(result.status) +
                            "; the zone may hold part of the program, its name is unchanged");
            return device.finish(io, exitCodeFor(result.status));
    }
    const ZoneNameChoice choice = controller.chooseZoneName(*zone, cp1251::toUtf8(*name));
    if (!choice.accepted()) {
        // The name was checked by the same rule before the write.
        throw std::logic_error("the zone name was refused: " + choice.problem);
    }
    if (choice.shortenedTo) {
        warnAboutName(*name, io);
    }
    const LinkStatus status = controller.commitZoneName(*zone, choice.name, reporter);
    reporter.endBar();
    printLines(reporter.takeLines(), io, {kOkLine});
    if (status != LinkStatus::Ok) {
        reportError(io, 0, "",
                    "zone " + label +
                        " holds the program, but the catalog with its name was not written: " +
                        linkStatusText(status));
    }
    return device.finish(io, exitCodeFor(status));
}

}  // namespace zmu::tool
