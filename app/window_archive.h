// SPDX-License-Identifier: GPL-3.0-or-later
// The window's program archive as the settings choose it: the folder History reads, and the
// recorder of the window's commands while recording is on.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "archive/program_archive.h"
#include "session/archive_recorder.h"

namespace zmu {

struct WindowArchive {
    // The folder's archive; nullptr without a folder.
    std::shared_ptr<archive::ProgramArchive> archive;
    // nullptr while recording is off: History still reads the folder.
    std::shared_ptr<ArchiveRecorder> recorder;
};

// Opens the window's archive for these settings: the one rule the program and its tests share.
using OpenWindowArchive = std::function<WindowArchive(const QString& folder, bool recording)>;

// The archive in folder, recorded into as identity at the clock's time while recording. Its local
// index lies under cacheFolder (none when it is empty).
WindowArchive openArchiveFolder(
    const QString& folder, bool recording, const RecorderIdentity& identity,
    const QString& cacheFolder = QString(),
    const FolderArchiveRecorder::UtcClock& clock = FolderArchiveRecorder::systemUtcNow);

}  // namespace zmu
