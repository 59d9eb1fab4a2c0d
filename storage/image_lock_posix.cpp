// The POSIX half of the image lock: flock() on the lock file.
#include <fcntl.h>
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
