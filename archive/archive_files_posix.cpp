// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's file steps on POSIX: O_EXCL, fsync, and link(2), which never replaces a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archive/archive_files.h"
#include "storage/file_io.h"

namespace zmu::archive {

namespace {

namespace fs = std::filesystem;

bool writeAll(int fd, std::string_view bytes) {
    if (!fileSizeLimitAllows(bytes.size())) {
        rememberErrno(ENOSPC);
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            rememberErrno(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

class PosixArchiveFiles final : public ArchiveFiles {
  public:
    bool writeNew(const fs::path& temporary, std::string_view bytes) override {
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            rememberErrno(errno);
            return false;
        }
        bool ok = writeAll(fd, bytes);
        if (ok && ::fsync(fd) != 0) {
            rememberErrno(errno);
            ok = false;
        }
        if (::close(fd) != 0 && ok) {
            rememberErrno(errno);
            ok = false;
        }
        if (!ok) {
            ::unlink(temporary.c_str());
        }
        return ok;
    }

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
