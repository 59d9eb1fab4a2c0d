// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX half of file_io: file descriptors, fsync and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "storage/file_io.h"

namespace zmu {

namespace {

// Writes, creates and replaces files through raw descriptors, keeping the reason of a failed write
// step in the per-thread error text. A replacement goes through a temporary file in the target's
// own folder: written, synced, closed, renamed over the target, and then the folder is synced. A
// step that fails skips the ones that depend on it, but the descriptor is still closed and the
// unfinished file unlinked.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // For "/a" the slash is at 0 and substr would give an empty name, so the root is named
    // outright; "x/a" gives "x".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a new file next to path that no one else uses; the umask applies as for any new file.
int createTemporaryNextTo(const std::string& path, std::string& tempPath) {
    // Shared by all threads of the process, so two replacements at once draw different numbers;
    // the process id keeps other processes apart.
    static std::atomic<unsigned> counter{0};
    const std::string stem = folderOf(path) + "/." + baseNameOf(path) + ".tmp-" +
                             std::to_string(static_cast<long>(::getpid())) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = stem + std::to_string(counter++);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Just a name already taken is worth another number; any other error would meet the next
        // name too.
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) {
                rememberErrno(errno);
            }
            return fd;
        }
    }
    rememberErrno(EEXIST);
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    if (!fileSizeLimitAllows(bytes.size())) {
        rememberErrno(ENOSPC);
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal arrived before anything was written, so the same bytes are offered again.
            if (errno == EINTR) {
                continue;
            }
            rememberErrno(errno);
            return false;
        }
        // write may take just a part: if 4096 of 10000 bytes go through, the next pass offers the
        // other 5904.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Whether a system call succeeded; when not, its reason is kept for the message.
bool succeeded(int result) {
    if (result != 0) {
        rememberErrno(errno);
    }
    return result == 0;
}

void syncFolder(const std::string& folder) {
    // Failures are ignored here: the rename has already happened and can no longer be reported as
    // not done.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void rememberLastSystemError() {
    rememberErrno(errno);
}

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool canWriteFile(const std::string& path) {
    struct stat status {};
    // The mode bits are looked at as well because access grants root writing even to a file with
    // no write bit set. A missing file fails at stat.
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) != 0 &&
           ::access(path.c_str(), W_OK) == 0;
}

bool canCreateFileAt(const std::string& path) {
    struct stat existing {};
    // stat follows links, so a link to a device counts as the device. When nothing is found, the
    // folder alone decides.
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return false;
    }
    return ::access(folderOf(path).c_str(), W_OK | X_OK) == 0;
}

bool replaceFileAtomically(const std::string& path, std::string_view bytes,
                           const std::function<bool()>& beforeRename) {
    std::string tempPath;
    const int fd = createTemporaryNextTo(path, tempPath);
    if (fd < 0) {
        return false;
    }
    bool ok = writeAll(fd, bytes);
    // The replacement keeps the permissions of the file it replaces.
    struct stat existing {};
    if (ok && ::stat(path.c_str(), &existing) == 0) {
        // fchmod sets the bits exactly, while the mode given to open was cut by the umask. With no
        // file to replace, the mode from open stays.
        ok = succeeded(::fchmod(fd, existing.st_mode & 07777));
    }
    // Must come before the rename: otherwise a crash could leave the target's name on a file whose
    // data never reached the disk.
    ok = ok && succeeded(::fsync(fd));
    // close stands first in the expression so that it runs even after an earlier failure.
    ok = succeeded(::close(fd)) && ok;
    ok = ok && (!beforeRename || beforeRename());
    ok = ok && succeeded(::rename(tempPath.c_str(), path.c_str()));
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

bool writeNewFile(const std::string& path, std::string_view bytes) {
    // O_EXCL makes an existing path fail here, so the unlink below removes just a file that this
    // call created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        rememberErrno(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes) && succeeded(::fsync(fd));
    ok = succeeded(::close(fd)) && ok;
    if (!ok) {
        ::unlink(path.c_str());
    }
    return ok;
}

bool writeIntoExistingFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        rememberErrno(errno);
        return false;
    }
    // No fsync follows, as pipes and terminals do not support it and would turn a good write into
    // a failure.
    const bool written = writeAll(fd, bytes);
    return succeeded(::close(fd)) && written;
}

}  // namespace zmu
