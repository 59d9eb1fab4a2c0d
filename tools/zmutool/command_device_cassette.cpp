// SPDX-License-Identifier: GPL-3.0-or-later
// device save, restore and format: the whole cassette, as the window's commands of those names.
#include "codec/cp1251.h"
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

// Saves the whole cassette to an image file, restores it from one, or formats it. Each command
// checks its arguments, opens the connection, runs one controller operation with the reporter,
// ends the progress bar and turns the result into messages and an exit code. Restore and format
// ask before they overwrite, set the read-back choice before they write, and share
// finishCassetteWrite for the outcome. The reporter outlives the operation because its block count
// and its lines go into the error messages.
std::string zoneList(const std::vector<int>& zones) {
    std::string text;
    for (const int zone : zones) {
        // The separator goes before every label but the first, so an empty list gives an empty
        // string.
        text += (text.empty() ? "" : ", ") + labelOfZone(zone);
    }
    return text;
}

// What the window's restore question warns of, as warnings.
void warnAboutImage(const std::string& imagePath, const ImageReview& review, Io io) {
    // The three checks are independent and one image can raise them all. They only warn: the
    // restore goes on to its question, where the user can still decline.
    if (!review.zonesWithoutMarks.empty()) {
        reportWarning(io, imagePath,
                      "zones " + zoneList(review.zonesWithoutMarks) +
                          " lack the marks every zone holds; is this a cassette image?");
    }
    if (!review.namesNotText.empty()) {
        reportWarning(io, imagePath,
                      "the catalog names of zones " + zoneList(review.namesNotText) +
                          " hold control characters; is this a cassette image?");
    }
    if (!review.checksumMismatches.empty()) {
        reportWarning(io, imagePath,
                      "zones " + zoneList(review.checksumMismatches) + ": checksum mismatch");
    }
}

// How far a whole-cassette write got when it stopped, and what the cassette holds now.
std::string stoppedWriteText(const DeviceReporter& reporter, int blocksTotal, bool catalogReached,
                             LinkStatus status) {
    // The block count comes from the reporter that followed the write, so it must be the same
    // object that was passed to the controller. catalogReached picks the ending: once the catalog
    // was reached the zones are written, before that the old catalog still stands beside partly
    // new zones.
    return "stopped after " + std::to_string(reporter.blocksDone()) + " of " +
           std::to_string(blocksTotal) + " blocks: " + linkStatusText(status) +
           (catalogReached ? "; the zones were written, the catalog may not be"
                           : "; the cassette holds part of what was to be written and its old "
                             "catalog");
}

}  // namespace

// Reads the cassette into an image file through saveCassette and reports three kinds of failure
// apart: the catalog could not be read, the link failed during the zones, or the file could not be
// made.
int runDeviceSave(const Args& args, Io io) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("device save", args, deviceOptions({}), 1, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& imagePath = parsed->positional[0];
    if (imagePath == "-") {
        return usageError(io, "device save",
                          "the image goes to a file, which is replaced only once the whole "
                          "cassette was read; standard output ('-') cannot wait for that");
    }
    DeviceReporter reporter(progressStream(*parsed, io), io);
    DeviceConnection device("zmutool device save", io, *parsed);
    exitCode = device.open(io, CassetteNeed::Names, reporter);
    if (exitCode != kExitOk) {
        return device.finish(io, exitCode);
    }
    NamesUnknown namesFailure;
    // An empty result means that the catalog names could not be read, and only then is
    // namesFailure.status used for the message and the exit code.
    const std::optional<CassetteSave> save =
        device.controller().saveCassette(imagePath, reporter, namesFailure);
    reporter.endBar();
    if (!save) {
        reportError(io, 0, "",
                    "the catalog cannot be read: " + linkStatusText(namesFailure.status) +
                        "; nothing was saved");
        return device.finish(io, exitCodeFor(namesFailure.status));
    }
    // The link status is checked before the file outcome, because a save that stopped midway did
    // not write the file. If the zones read so far were kept, partialPath says where.
    if (save->status != LinkStatus::Ok) {
        std::string message = "the save stopped after " + std::to_string(save->zonesRead) +
                              " of 80 zones: " + linkStatusText(save->status) +
                              "; the file was not written";
        if (!save->partialPath.empty()) {
            message += "; the zones read are in " + save->partialPath;
        }
        reportError(io, 0, imagePath, message);
        return device.finish(io, exitCodeFor(save->status));
    }
    // Only Done returns from inside the switch. The other outcomes report their own message and
    // fall out to the shared file error code below.
    switch (save->file) {
        case FileOutcome::Done:
            return device.finish(io, kExitOk);
        case FileOutcome::Refused:
            reportError(io, 0, imagePath, save->problem + "; nothing was saved");
            break;
        case FileOutcome::CannotCreate:
        case FileOutcome::CannotOpen:
            reportError(io, 0, imagePath, "cannot be created; nothing was saved");
            break;
        case FileOutcome::CannotWrite:
            reportError(io, 0, imagePath, "cannot be written; left as it was");
            break;
    }
    return device.finish(io, kExitUsageOrFile);
}

namespace {

// The session's line that says what the read-back found, for the error message.
std::string verifyLine(const DeviceReporter& reporter) {
    // Takes the first matching line and drops its leading "% ", so "% Verify..." becomes
    // "Verify...". The test depends on the session's wording; if no line matches, the general
    // sentence below is used.
    for (const std::string& line : reporter.lines()) {
        if (line.starts_with("% Verify")) {
            return cp1251::toUtf8(line.substr(2));
        }
    }
    return "the read-back found differences";
}

// The end of a restore or a format: how far it got when it stopped, or what the read-back found.
int finishCassetteWrite(DeviceConnection& device, const DeviceReporter& reporter,
                        const CassetteWrite& write, CassetteWriteKind kind, Io io) {
    // The kind chooses the wording and the total number of blocks, so it must match the operation
    // that produced write.
    const bool restore = kind == CassetteWriteKind::Restore;
    if (write.status != LinkStatus::Ok) {
        reportError(io, 0, "",
                    std::string(restore ? "the restore " : "the format ") +
                        stoppedWriteText(reporter, cassetteWriteBlocks(kind), write.catalogReached,
                                         write.status));
    }
    // The check is present only if a read-back was made, so it is tested before it is
    // dereferenced. Differences give the write error code although the link itself reported no
    // fault.
    if (write.status == LinkStatus::Ok && write.check && !write.check->clean()) {
        reportError(io, 0, "",
                    std::string(restore ? "the cassette reads back otherwise than the image: "
                                        : "the cassette reads back otherwise than formatted: ") +
                        verifyLine(reporter));
        return device.finish(io, kExitWriteError);
    }
    return device.finish(io, exitCodeFor(write.status));
}

}  // namespace

// Plans the restore from the image, warns, asks, and only then opens the connection and writes. A
// bad image or a declined question therefore ends the command with the cassette untouched.
int runDeviceRestore(const Args& args, Io io) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("device restore", args,
                                         cassetteWriteOptions({{"--yes"}, {}}), 1, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& imagePath = parsed->positional[0];
    // The image is read and reviewed by the controller, as for the window, before the question
    // and before the adapter is taken.
    DeviceConnection device("zmutool device restore", io, *parsed);
    DeviceReporter reporter(progressStream(*parsed, io), io);
    // Planning needs the controller, so a missing adapter is dealt with first; open is called here
    // for its message and exit code.
    if (!device.hasAdapter()) {
        // says why there is none
        return device.finish(io, device.open(io, CassetteNeed::Cassette, reporter));
    }
    // The plan must live until the write is done: restoreCassette takes the image out of it, the
    // same one that was reviewed and asked about.
    const RestorePlan plan = device.controller().planRestore(imagePath);
    if (!plan.read.image) {
        return device.finish(io, reportError(io, kExitUsageOrFile, imagePath, plan.read.reason));
    }
    warnAboutImage(imagePath, plan.review, io);
    if (!overwriteAllowed(*parsed, "restore",
                          "Write every zone and the catalog of the cassette from " + imagePath +
                              "? What the cassette holds now is lost.",
                          io)) {
        return device.finish(io, kExitUsageOrFile);
    }
    exitCode = device.open(io, CassetteNeed::Cassette, reporter);
    if (exitCode != kExitOk) {
        return device.finish(io, exitCode);
    }
    // The choice must be set before the write, since the read-back result comes back as part of
    // it.
    device.controller().setWholeCassetteReadBack(readBackOf(*parsed));
    const CassetteWrite write = device.controller().restoreCassette(*plan.read.image, reporter);
    reporter.endBar();
    return finishCassetteWrite(device, reporter, write, CassetteWriteKind::Restore, io);
}

// Formats the cassette once the user has agreed, and reports the outcome in the same way as a
// restore.
int runDeviceFormat(const Args& args, Io io) {
    int exitCode = kExitOk;
    const auto parsed = commandArguments("device format", args,
                                         cassetteWriteOptions({{"--yes"}, {}}), 0, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    // The question comes before the connection is built, so a refusal can return directly without
    // device.finish.
    if (!overwriteAllowed(*parsed, "format",
                          "Format the cassette? Every zone and every name on it is lost.", io)) {
        return kExitUsageOrFile;
    }
    DeviceReporter reporter(progressStream(*parsed, io), io);
    DeviceConnection device("zmutool device format", io, *parsed);
    exitCode = device.open(io, CassetteNeed::Cassette, reporter);
    if (exitCode != kExitOk) {
        return device.finish(io, exitCode);
    }
    device.controller().setWholeCassetteReadBack(readBackOf(*parsed));
    const CassetteWrite write = device.controller().formatCassette(reporter);
    reporter.endBar();
    return finishCassetteWrite(device, reporter, write, CassetteWriteKind::Format, io);
}

}  // namespace zmu::tool
