// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/archive_files.h"

#include <system_error>

#include "storage/file_io.h"
#include "storage/utf8_path.h"

namespace zmu::archive {

namespace fs = std::filesystem;

// Carries out the archive's file steps with error codes instead of exceptions, keeping the reason
// where a caller can ask for it and dropping it where failure changes nothing.
bool ArchiveFiles::makeFolders(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    // The error is tested, not the return value, which is also false for a folder that already
    // exists.
    if (error) {
        rememberFileError(error.message());
        return false;
    }
    return true;
}

bool ArchiveFiles::writeNew(const fs::path& temporary, std::string_view bytes) {
    return writeNewFile(utf8FromPath(temporary), bytes);
}

void ArchiveFiles::discard(const fs::path& temporary) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
}

// A path that cannot be examined counts as absent.
bool ArchiveFiles::exists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

// With suffix ".txt", "a.txt" passes, while ".a.txt" and a bare ".txt" do not. The length test
// comes first, so the subtraction cannot wrap.
bool isPublishedFile(const std::filesystem::path& name, std::string_view suffix) {
    const std::string text = utf8FromPath(name);
    return text.size() > suffix.size() && text.front() != '.' &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace zmu::archive
