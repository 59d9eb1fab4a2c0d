// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>

#include "session/cassette_controller.h"
#include "storage/image_lock.h"
#include "storage/utf8_path.h"
#include "tools/zmutool/archive_choice.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/device_reporter.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"

namespace zmu::tool {

// Creates a formatted image, as a file or on standard output. An existing path is replaced only
// with --force, and an existing regular file only once its lock is taken. The archive entry is
// made after the write has succeeded, so it describes an image that really was written.
int runNew(const Args& args, Io io) {
    int exitCode = kExitOk;
    const OptionSpec known{{"--force"}, {}};
    const auto parsed = commandArguments("new", args, known, 1, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& imagePath = parsed->positional[0];
    // A stream has no file to protect or lock, so this returns before those steps, and before the
    // archive too.
    if (isStandardStream(imagePath)) {
        return writeOutputFile(imagePath, CassetteImage::formatted().fileBytes(), io)
                   ? kExitOk
                   : kExitUsageOrFile;
    }
    std::error_code ec;
    const std::filesystem::path image = pathFromUtf8(imagePath);
    // symlink_status looks at the link itself: a link whose target is gone still counts as
    // existing and is not written through without --force.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(image, ec));
    if (exists && !parsed->has("--force")) {
        return reportError(io, kExitUsageOrFile, imagePath,
                           "exists; left as it is (--force replaces it)");
    }
    // Declared outside the block so that the lock lasts until the function returns; inside it, the
    // lock would be dropped before the image is written.
    std::optional<ImageFileLock> lock;
    if (std::filesystem::is_regular_file(image, ec)) {
        std::string whyNot;
        lock = ImageFileLock::take(imagePath, "zmutool new", whyNot);
        if (!lock) {
            return reportError(io, kExitUsageOrFile, imagePath, whyNot + "; left as it is");
        }
    }
    const CassetteImage formatted = CassetteImage::formatted();
    if (!writeOutputFile(imagePath, formatted.fileBytes(), io)) {
        return kExitUsageOrFile;
    }
    const std::unique_ptr<ArchiveRecorder> recorder = archiveRecorderFor(io);
    DeviceReporter warnings(nullptr, io);
    // Nothing is returned from here: the image is already in place, so the command ends with
    // kExitOk whatever becomes of the archive entry.
    recordOrWarn(
        recorder.get(),
        {archive::Direction::WrittenTo, "new", absolutePath(imagePath), zoneSnapshotsOf(formatted)},
        warnings);
    return kExitOk;
}

}  // namespace zmu::tool
