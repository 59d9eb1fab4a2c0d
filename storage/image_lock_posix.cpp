// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX half of the image lock: flock() on the lock file.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "storage/image_lock.h"

namespace zmu {

namespace {

// A holder that ends its lock removes the file; an opener that opened it just before then holds
// a lock on a file nobody else will see, and must try again on the path's new file.
constexpr int kAttempts = 20;

bool sameFile(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::string lockFileText(int fd) {
    std::array<char, 256> text{};
    const ssize_t got = ::pread(fd, text.data(), text.size() - 1, 0);
    return std::string(text.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
}

// The name of the user who owns the open file; the number when the system knows no name for it.
std::string ownerOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return "another user";
    }
    const struct passwd* user = ::getpwuid(status.st_uid);
    return user != nullptr ? std::string(user->pw_name)
                           : "user " + std::to_string(static_cast<unsigned long>(status.st_uid));
}

// What became of a lock file left by another user: gone (try again), held by a running program, or
// still there.
enum class Leftover { Removed, Held, Stays };

// A lock file that this user may not open for writing: another user's program made it. When no
// program holds it any more (one that crashed leaves it behind), it is removed, which the folder
// allows unless it keeps other users' files (the sticky bit, as in /tmp). whyNot says what stands
// in the way otherwise.
Leftover removeLeftLockFile(const std::string& lockPath, std::string& whyNot,
                            std::string (*holderOf)(int)) {
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        whyNot = "cannot be locked for writing: the lock file " + lockPath + " cannot be opened (" +
                 std::strerror(errno) + ")";
        return Leftover::Stays;
    }
    Leftover result = Leftover::Stays;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        whyNot = "is open in " + holderOf(fd) + "; close it there first";
        result = Leftover::Held;
    } else if (!sameFile(fd, lockPath)) {
        result = Leftover::Removed;  // its holder removed it meanwhile: the path is free again
    } else if (::unlink(lockPath.c_str()) == 0) {
        result = Leftover::Removed;  // held while removed, so nobody took it in between
    } else {
        whyNot = "cannot be locked for writing: the lock file " + lockPath + " was left by " +
                 ownerOf(fd) + " and no program holds it any more, but this user may not remove " +
                 "it (" + std::strerror(errno) + "); remove it as its owner or as root, or ask " +
                 "them to";
    }
    ::close(fd);
    return result;
}

std::string computerName() {
    std::array<char, 256> host{};
    ::gethostname(host.data(), host.size() - 1);
    return host.data();
}

}  // namespace

std::optional<ImageFileLock> ImageFileLock::take(const std::string& imagePath,
                                                 const std::string& holder, std::string& whyNot,
                                                 const std::string& heldBy) {
    const std::string lockPath = lockPathFor(imagePath);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EACCES) {
            const auto holderOf = [](int lockFd) { return holderFromText(lockFileText(lockFd)); };
            if (removeLeftLockFile(lockPath, whyNot, holderOf) == Leftover::Removed) {
                continue;
            }
            return std::nullopt;
        }
        if (fd < 0) {
            whyNot = "cannot be locked for writing: the lock file " + lockPath +
                     " cannot be created (" + std::strerror(errno) + ")";
            return std::nullopt;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            whyNot =
                error == EWOULDBLOCK
                    ? heldBy + " " + holderFromText(lockFileText(fd)) + "; close it there first"
                    : "cannot be locked for writing (" + std::string(std::strerror(error)) + ")";
            ::close(fd);
            return std::nullopt;
        }
        if (!sameFile(fd, lockPath)) {
            ::close(fd);
            continue;
        }
        const std::string text =
            holderLine(holder, static_cast<unsigned long>(::getpid()), computerName());
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
            // The lock holds all the same; only the holder's name would be missing.
        }
        return ImageFileLock(fd, lockPath);
    }
    whyNot = "cannot be locked for writing: its lock file " + lockPath + " keeps changing";
    return std::nullopt;
}

void ImageFileLock::release() {
    if (handle_ == kNoHandle) {
        return;
    }
    // Removed while still held, so nobody takes a lock on a file that is about to go.
    ::unlink(lockPath_.c_str());
    ::close(static_cast<int>(handle_));
    handle_ = kNoHandle;
}

}  // namespace zmu
