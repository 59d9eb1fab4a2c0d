// SPDX-License-Identifier: GPL-3.0-or-later
// Publishing an archive file on Windows: MoveFileExW without MOVEFILE_REPLACE_EXISTING, which never
// replaces a file.
#include <windows.h>

#include "archive/archive_files.h"
#include "storage/file_io.h"

namespace zmu::archive {

namespace {

namespace fs = std::filesystem;

// Moves a finished temporary file to its final name in one call and tells the caller whether the
// name was free, already taken, or the move failed. The temporary file is deleted here only when
// the name is taken; after a failure it stays where it is, for the caller to discard.
class WindowsArchiveFiles final : public ArchiveFiles {
  public:
    Published publish(const fs::path& temporary, const fs::path& final) override {
        if (MoveFileExW(temporary.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
            return Published::Done;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            DeleteFileW(temporary.c_str());
            return Published::AlreadyThere;
        }
        // Puts back the code read right after the move, so the reason remembered next is the
        // move's own.
        SetLastError(error);
        rememberLastSystemError();
        return Published::Failed;
    }
};

}  // namespace

std::shared_ptr<ArchiveFiles> systemArchiveFiles() {
    // Made on the first call and shared by later callers.
    static const std::shared_ptr<ArchiveFiles> files = std::make_shared<WindowsArchiveFiles>();
    return files;
}

unsigned long currentProcessId() {
    return static_cast<unsigned long>(GetCurrentProcessId());
}

}  // namespace zmu::archive
