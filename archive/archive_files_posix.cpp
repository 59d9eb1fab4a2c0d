// SPDX-License-Identifier: GPL-3.0-or-later
// Publishing an archive file on POSIX: link(2), which never replaces a file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "archive/archive_files.h"
#include "storage/file_io.h"

namespace zmu::archive {

namespace {

namespace fs = std::filesystem;

class PosixArchiveFiles final : public ArchiveFiles {
  public:
    Published publish(const fs::path& temporary, const fs::path& final) override {
        if (::link(temporary.c_str(), final.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return Published::Done;
        }
        const int linkError = errno;
        if (linkError == EEXIST) {
            ::unlink(temporary.c_str());
            return Published::AlreadyThere;
        }
        // Some network file systems have no hard links: rename, after looking. The names are
        // unique, so the one case the look can miss is another PC storing the same content.
        if (linkError == EPERM || linkError == ENOTSUP || linkError == EOPNOTSUPP ||
            linkError == ENOSYS || linkError == EMLINK) {
            struct stat existing {};
            if (::lstat(final.c_str(), &existing) == 0) {
                ::unlink(temporary.c_str());
                return Published::AlreadyThere;
            }
            if (::rename(temporary.c_str(), final.c_str()) == 0) {
                return Published::Done;
            }
        }
        rememberErrno(errno);
        return Published::Failed;
    }
};

}  // namespace

std::shared_ptr<ArchiveFiles> systemArchiveFiles() {
    static const std::shared_ptr<ArchiveFiles> files = std::make_shared<PosixArchiveFiles>();
    return files;
}

unsigned long currentProcessId() {
    return static_cast<unsigned long>(::getpid());
}

}  // namespace zmu::archive
