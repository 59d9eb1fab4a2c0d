// SPDX-License-Identifier: GPL-3.0-or-later
// device diff: the cassette in the adapter against an image file, as the window's compare.
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/device_commands.h"
#include "tools/zmutool/device_connection.h"
#include "tools/zmutool/device_reporter.h"
#include "tools/zmutool/device_support.h"
#include "tools/zmutool/diff_report.h"
#include "tools/zmutool/exit_codes.h"

namespace zmu::tool {

// Compares the cassette in the adapter with an image file and prints the differences through
// reportCassetteDiff. The connection is opened first, then compareWithImage reads both sides; a
// failure on either side is reported and ends the command with no comparison made.
int runDeviceDiff(const Args& args, Io io) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("device diff", args, deviceOptions({}), 1, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& imagePath = parsed->positional[0];
    DeviceReporter reporter(progressStream(*parsed, io), io);
    DeviceConnection device("zmutool device diff", io, *parsed);
    exitCode = device.open(io, CassetteNeed::Cassette, reporter);
    if (exitCode != kExitOk) {
        return device.finish(io, exitCode);
    }
    const ImageCompare compared = device.controller().compareWithImage(imagePath, reporter);
    reporter.endBar();
    if (!compared.read.image) {
        reportError(io, 0, imagePath, compared.read.reason);
        return device.finish(io, kExitUsageOrFile);
    }
    // A result without a compare part counts as a link failure. Passing this test and the one
    // above is what allows the image, the compare part and the cassette to be dereferenced in the
    // final report.
    if (!compared.compare || compared.compare->status != LinkStatus::Ok) {
        const LinkStatus status =
            compared.compare ? compared.compare->status : LinkStatus::LinkFailure;
        reportError(io, 0, "",
                    "the cassette could not be read whole: " + linkStatusText(status) +
                        "; nothing was compared");
        return device.finish(io, exitCodeFor(status));
    }
    return device.finish(io, reportCassetteDiff(*compared.read.image, imagePath,
                                                *compared.compare->cassette, "cassette", io));
}

}  // namespace zmu::tool
