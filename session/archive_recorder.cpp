// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/archive_recorder.h"

#include <chrono>
#include <exception>

#include "codec/cp1251.h"
#include "session/command_reporter.h"

namespace zmu {

// Adds a command's zones to the archive: record() joins the event with the fixed identity and the
// clock's time, while recordOrWarn() stands between it and the commands and turns a thrown error
// into a warning line.
FolderArchiveRecorder::FolderArchiveRecorder(std::shared_ptr<archive::ProgramArchive> archive,
                                             RecorderIdentity identity, UtcClock clock)
    : archive_(std::move(archive)), identity_(std::move(identity)), clock_(std::move(clock)) {}

void FolderArchiveRecorder::record(const ArchiveEvent& event) {
    if (event.zones.empty()) {
        return;
    }
    archive::Origin origin;
    // The time is that of recording, after the command's transfer, not that of its start.
    origin.timeUtc = clock_();
    origin.direction = event.direction;
    origin.operation = event.operation;
    origin.where = event.where;
    origin.program = identity_.program;
    origin.pc = identity_.pc;
    origin.user = identity_.user;
    archive_->add(origin, event.zones);
}

std::int64_t FolderArchiveRecorder::systemUtcNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string archiveNotUpdatedLine(const std::string& reason) {
    return "archive not updated: " + reason;
}

void recordOrWarn(ArchiveRecorder* recorder, const ArchiveEvent& event, CommandReporter& reporter) {
    if (recorder == nullptr || event.zones.empty()) {
        return;
    }
    std::string reason;
    // Catching the std::exception base lets failures other than the archive's own, such as a
    // failed allocation, end here as well.
    try {
        recorder->record(event);
        return;
    } catch (const std::exception& error) {
        reason = error.what();
    }
    // The line is built in UTF-8 and converted whole, since the reporter is given CP1251.
    reporter.appendWarning(cp1251::fromUtf8(archiveNotUpdatedLine(reason)));
}

}  // namespace zmu
