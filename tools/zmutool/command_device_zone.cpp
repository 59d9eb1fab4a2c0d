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

namespace {

// The write's name is decided before the write starts: the one given, never asked.
class GivenZoneName final : public ZoneNamePrompt {
  public:
    GivenZoneName(std::string cp1251Name, Io io) : name_(std::move(cp1251Name)), io_(io) {}
    // A command line writes what it is told, as put does: the command is the confirmation.
    bool confirmOverwrite(const ZoneOverwrite&) override { return true; }
    std::optional<std::string> askName(const std::string&) override {
        return cp1251::toUtf8(name_);
    }
    void refuseName(const std::string& problem) override {
        // The name was checked by the same rule before the write; asking again would never end.
        throw std::logic_error("the zone name was refused: " + problem);
    }
    void nameShortened(const std::string&) override { warnAboutName(name_, io_); }

  private:
    std::string name_;
    Io io_;
};

}  // namespace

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
    const OptionSpec known = cassetteWriteOptions({{}, {"--name"}});
    const auto parsed = commandArguments("device write", args, known, 2, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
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
    device.controller().selectZone(*zone);
    device.controller().setZoneWriteReadBack(readBackOf(*parsed));
    GivenZoneName prompt(*name, io);
    const std::string label = labelOfZone(*zone);
    ZoneWriteResult result;
    try {
        result = device.controller().writeZone(splitTextLines(*text), prompt, reporter);
    } catch (const ConversionError& error) {
        reporter.endBar();
        printLines(reporter.lines(), io);
        reportError(io, 0, textPath,
                    cp1251::toUtf8(error.what()) + "; zone " + label + " left as it was");
        return device.finish(io, kExitDataFault);
    }
    reporter.endBar();
    // The parser's marks and the refusal, as put prints them; the window's "O. K." is the exit 0.
    printLines(reporter.lines(), io, {kOkLine});
    switch (result.step) {
        case ZoneWriteStep::NotParsed:
            reportError(io, 0, textPath,
                        "the program text does not parse; zone " + label + " left as it was");
            return device.finish(io, kExitDataFault);
        case ZoneWriteStep::Declined:  // never: the overwrite is confirmed above
        case ZoneWriteStep::LinkNotReady:
            reportError(io, 0, "",
                        "zone " + label + " left as it was: " + linkStatusText(result.status));
            break;
        case ZoneWriteStep::ZoneNotWritten:
            reportError(io, 0, "",
                        "the write of zone " + label +
                            " stopped: " + linkStatusText(result.status) +
                            "; the zone may hold part of the program, its name is unchanged");
            break;
        case ZoneWriteStep::ZoneNotVerified:
            if (result.status != LinkStatus::Ok) {
                reportError(io, 0, "",
                            "zone " + label + " was written, but reading it back failed: " +
                                linkStatusText(result.status) + "; its name is unchanged");
                break;
            }
            reportError(io, 0, "",
                        "zone " + label +
                            " reads back otherwise than it was written (see the Verify line); "
                            "its name is unchanged");
            return device.finish(io, kExitWriteError);
        case ZoneWriteStep::ZoneWritten:
            if (result.status != LinkStatus::Ok) {
                reportError(io, 0, "",
                            "zone " + label +
                                " holds the program, but the catalog with its "
                                "name was not written: " +
                                linkStatusText(result.status));
            }
            break;
    }
    return device.finish(io, exitCodeFor(result.status));
}

}  // namespace zmu::tool
