// SPDX-License-Identifier: GPL-3.0-or-later
// Which archive folder zmutool records in: --archive DIR, else the environment's ZMU_ARCHIVE
// (empty: none), else "ZMU archive" in the user's documents folder; --no-archive records nowhere.
#pragma once

#include <memory>
#include <string>

#include "archive/program_archive.h"
#include "session/archive_recorder.h"
#include "tools/zmutool/io.h"

namespace zmu::tool {

// ZMU_ARCHIVE when set (empty: none), else the documents folder's "ZMU archive" (UTF-8); empty
// when there is no documents folder to name.
std::string defaultArchiveFolder();

// zmutool's cache folder on this PC, for the archive's local index (UTF-8): XDG_CACHE_HOME or
// ~/.cache with "zmu", "zmu\cache" in %LOCALAPPDATA% on Windows, as the window's; empty when
// there is none.
std::string defaultCacheFolder();

// The archive in io's folder with its local index in io's cache folder; io's folder is not empty.
std::shared_ptr<archive::ProgramArchive> openArchive(const Io& io);

// The recorder for io's archive folder; nullptr when the commands record nowhere.
std::unique_ptr<ArchiveRecorder> archiveRecorderFor(const Io& io);

// An image file's path as its records name it: absolute, so that it says which file it was from
// wherever the record is read (UTF-8).
std::string absolutePath(const std::string& utf8Path);

}  // namespace zmu::tool
