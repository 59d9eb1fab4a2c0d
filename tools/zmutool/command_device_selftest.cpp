// SPDX-License-Identifier: GPL-3.0-or-later
// device selftest: the adapter's self-test, its report on standard output.
#include <optional>

#include "layout/memory_map.h"
#include "session/adapter_self_test.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/device_commands.h"
#include "tools/zmutool/device_connection.h"
#include "tools/zmutool/device_reporter.h"
#include "tools/zmutool/device_support.h"
#include "tools/zmutool/exit_codes.h"

namespace zmu::tool {

namespace {

// The test passes or it does not: whatever stopped it is in the report or the error line.
constexpr int kSelfTestFailed = 1;

}  // namespace

// Runs the adapter's self-test and prints its report on standard output. Arguments are checked
// before the adapter is opened, and a usage error keeps its own exit code; from the opening on,
// every failure ends as kSelfTestFailed.
int runDeviceSelftest(const Args& args, Io io) {
    int exitCode = kExitOk;
    const OptionSpec known = deviceOptions({{}, {"--write-test"}});
    const auto parsed = commandArguments("device selftest", args, known, 0, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    SelfTestOptions options;
    if (const std::optional<std::string> zone = parsed->value("--write-test")) {
        // The option is empty unless --write-test names a zone. A label that is not accepted stops
        // the command here, before the device is touched.
        options.writeTestZone = zoneArgument("device selftest", *zone, io);
        if (!options.writeTestZone) {
            return kExitUsageOrFile;
        }
    }
    DeviceReporter reporter(progressStream(*parsed, io), io);
    DeviceConnection device("zmutool device selftest", io, *parsed);
    exitCode = device.open(io, CassetteNeed::Cassette, reporter);
    if (exitCode != kExitOk) {
        device.finish(io, exitCode);
        return device.finish(io, kSelfTestFailed);
    }
    const SelfTestReport report =
        device.controller().selfTest("zmutool device selftest", options, reporter);
    reporter.endBar();
    // Flushed so that the report is out before finish closes the command.
    io.out << selfTestText(report) << std::flush;
    // finish can return a code other than the one it was given, so its result is checked again and
    // anything but success becomes 1.
    const int outcome = device.finish(io, report.passed() ? kExitOk : kSelfTestFailed);
    return device.finish(io, outcome == kExitOk ? kExitOk : kSelfTestFailed);
}

}  // namespace zmu::tool
