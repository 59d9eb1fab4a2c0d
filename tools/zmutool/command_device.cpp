// SPDX-License-Identifier: GPL-3.0-or-later
// zmutool device: the window's commands on the adapter, through the window's own session code.
#include <map>

#include "codec/cp1251.h"
#include "layout/memory_map.h"
#include "storage/zone_name.h"
#include "storage/zone_state.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/device_commands.h"
#include "tools/zmutool/device_connection.h"
#include "tools/zmutool/device_reporter.h"
#include "tools/zmutool/device_support.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/help.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

namespace {

// Dispatches the device subcommands and holds two that only read, status and list. runDevice looks
// up the first argument in a table and passes the rest to the handler. Both handlers here check
// their arguments, build a reporter and a connection, open the connection with the need they have,
// and return through device.finish on every path after that. The controller is used only once open
// has succeeded.
int runDeviceStatus(const Args& args, Io io) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("device status", args, deviceOptions({}), 0, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    DeviceReporter reporter(nullptr, io);
    DeviceConnection device("zmutool device status", io, *parsed);
    // AdapterOnly lets open succeed without a cassette, so that its absence can be printed as a
    // status and not end the command early. An open that fails for another reason than a missing
    // adapter prints no status line.
    exitCode = device.open(io, CassetteNeed::AdapterOnly, reporter);
    if (exitCode == kExitOk) {
        const bool ready = device.linkStatus() == LinkStatus::Ok;
        io.out << "adapter: found\ncassette: " << (ready ? "ready" : "none") << '\n';
        exitCode = ready ? kExitOk : kExitNoCassette;
    } else if (exitCode == kExitNoAdapter) {
        io.out << "adapter: not found\n";
    }
    return device.finish(io, exitCode);
}

// Prints one line per zone with its label, a tab and its name; --states adds another tab and the
// zone's state. The states are read from the cassette before any line is built, so a failed read
// prints no partial list.
int runDeviceList(const Args& args, Io io) {
    int exitCode = kExitOk;
    const auto parsed =
        commandArguments("device list", args, deviceOptions({{"--states"}, {}}), 0, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    DeviceReporter reporter(progressStream(*parsed, io), io);
    DeviceConnection device("zmutool device list", io, *parsed);
    exitCode = device.open(io, CassetteNeed::Names, reporter);
    if (exitCode != kExitOk) {
        return device.finish(io, exitCode);
    }
    CassetteController& controller = device.controller();
    const bool withStates = parsed->has("--states");
    if (withStates) {
        int failedZone = 0;
        const LinkStatus status = controller.readZoneStates(reporter, failedZone);
        reporter.endBar();
        if (status != LinkStatus::Ok) {
            // The 0 is not the exit code: the value reportError returns is ignored here, and the
            // code comes from the link status below.
            reportError(
                io, 0, "",
                "zone " + labelOfZone(failedZone) + " cannot be read: " + linkStatusText(status));
            return device.finish(io, exitCodeFor(status));
        }
    }
    const ZoneNames names = controller.names();
    std::vector<std::string> lines;
    bool mismatch = false;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        // A name may hold any byte; a tab or a line end must not break the line.
        std::string line =
            labelOfZone(zone) + '\t' +
            cp1251::toUtf8(escapeControlCharacters(names[static_cast<std::size_t>(zone)]));
        if (withStates) {
            // The states may be dereferenced because withStates is set only when readZoneStates
            // ran, and a failed run has already returned.
            const ZoneState state = controller.zoneStates()->at(static_cast<std::size_t>(zone));
            mismatch = mismatch || state == ZoneState::ChecksumMismatch;
            line += '\t' + std::string(zoneStateText(state));
        }
        lines.push_back(std::move(line));
    }
    // The lines are collected first and printed after the progress bar has ended, so the two do
    // not mix on a terminal.
    reporter.endBar();
    for (const std::string& line : lines) {
        io.out << line << '\n';
    }
    // A checksum mismatch in any zone still prints the whole list, but the command ends with the
    // data fault code. Without --states no mismatch can be found.
    return device.finish(io, mismatch ? kExitDataFault : kExitOk);
}

}  // namespace

int runDevice(const Args& args, Io io) {
    if (args.empty()) {
        return usageError(io, "device", "no device command given");
    }
    if (args[0] == "--help" || args[0] == "-h") {
        io.out << commandHelp("device");
        return kExitOk;
    }
    using Command = int (*)(const Args&, Io);
    // Every handler has the same signature, so a new subcommand needs only an entry here. An
    // unknown name becomes a usage error.
    static const std::map<std::string, Command> commands{
        {"status", runDeviceStatus}, {"list", runDeviceList}, {"read", runDeviceRead},
        {"write", runDeviceWrite},   {"save", runDeviceSave}, {"restore", runDeviceRestore},
        {"format", runDeviceFormat}, {"diff", runDeviceDiff}, {"selftest", runDeviceSelftest},
    };
    const auto found = commands.find(args[0]);
    if (found == commands.end()) {
        return usageError(io, "device", "unknown device command '" + args[0] + "'");
    }
    // The subcommand name is taken off: "list --states" reaches runDeviceList as "--states" alone.
    return found->second(Args(args.begin() + 1, args.end()), io);
}

}  // namespace zmu::tool
