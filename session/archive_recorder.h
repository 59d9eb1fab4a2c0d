// SPDX-License-Identifier: GPL-3.0-or-later
// How the controller keeps what passes through it: after each command that reads or writes zones
// it hands the zones to a recorder, which adds them to the workshop's archive. A recorder that
// cannot record throws archive::ArchiveError; the command's result never depends on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/program_archive.h"

namespace zmu {

// One command's zones: which way they went, what the command was, and where from or to (UTF-8).
struct ArchiveEvent {
    archive::Direction direction = archive::Direction::ReadFrom;
    std::string operation;
    std::string where;
    std::vector<archive::ZoneSnapshot> zones;
};

class ArchiveRecorder {
  public:
    virtual ~ArchiveRecorder() = default;
    virtual void record(const ArchiveEvent& event) = 0;
};

// The parts of a record's origin that stay for the program's life (UTF-8).
struct RecorderIdentity {
    std::string program;  // "zmu", "zmu-demo", "zmutool"
    std::string pc;
    std::string user;
};

// The PC's name and the user's login name as the system gives them (UTF-8), for the records.
RecorderIdentity identityOfThisProgram(const std::string& program);

// Records into an archive folder, at the time the clock gives (seconds since 1970, UTC).
class FolderArchiveRecorder final : public ArchiveRecorder {
  public:
    using UtcClock = std::function<std::int64_t()>;

    FolderArchiveRecorder(std::shared_ptr<archive::ProgramArchive> archive,
                          RecorderIdentity identity, UtcClock clock = systemUtcNow);
    void record(const ArchiveEvent& event) override;

    static std::int64_t systemUtcNow();

  private:
    std::shared_ptr<archive::ProgramArchive> archive_;
    RecorderIdentity identity_;
    UtcClock clock_;
};

// The line a command's report gets when its zones could not be recorded (UTF-8).
std::string archiveNotUpdatedLine(const std::string& reason);

class CommandReporter;
// Records the event (nothing without a recorder or zones); a failure becomes the one warning line
// in reporter and is otherwise forgotten: recording never changes what a command does.
void recordOrWarn(ArchiveRecorder* recorder, const ArchiveEvent& event, CommandReporter& reporter);

}  // namespace zmu
