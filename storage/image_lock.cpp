#include "storage/image_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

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

std::string holderOf(int fd) {
    std::array<char, 256> text{};
    const ssize_t got = ::pread(fd, text.data(), text.size() - 1, 0);
    std::string holder(text.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\r')) {
        holder.pop_back();
    }
    return holder.empty() ? std::string("another program") : holder;
}

std::string thisProcess(const std::string& holder) {
    std::array<char, 256> host{};
    ::gethostname(host.data(), host.size() - 1);
    return holder + " (process " + std::to_string(static_cast<long>(::getpid())) + " on " +
           host.data() + ")\n";
}

}  // namespace

std::string ImageFileLock::lockPathFor(const std::string& imagePath) {
    // Every way of naming the image (a link, a relative path) must lead to the same lock.
    std::error_code error;
    std::filesystem::path image = std::filesystem::weakly_canonical(imagePath, error);
    if (error) {
        image = imagePath;
    }
    const std::filesystem::path folder = image.has_parent_path() ? image.parent_path() : ".";
    return (folder / ("." + image.filename().string() + ".lock")).string();
}

std::optional<ImageFileLock> ImageFileLock::take(const std::string& imagePath,
                                                 const std::string& holder, std::string& whyNot) {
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
            whyNot = error == EWOULDBLOCK ? "is open in " + holderOf(fd) + "; close it there first"
                                          : "cannot be locked for writing (" +
                                                std::string(std::strerror(error)) + ")";
            ::close(fd);
            return std::nullopt;
        }
        if (!sameFile(fd, lockPath)) {
            ::close(fd);
            continue;
        }
        const std::string text = thisProcess(holder);
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
            // The lock holds all the same; only the holder's name would be missing.
        }
        return ImageFileLock(fd, lockPath);
    }
    whyNot = "cannot be locked for writing: its lock file " + lockPath + " keeps changing";
    return std::nullopt;
}

ImageFileLock::ImageFileLock(ImageFileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), lockPath_(std::move(other.lockPath_)) {}

ImageFileLock& ImageFileLock::operator=(ImageFileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        lockPath_ = std::move(other.lockPath_);
    }
    return *this;
}

ImageFileLock::~ImageFileLock() {
    release();
}

void ImageFileLock::release() {
    if (fd_ < 0) {
        return;
    }
    // Removed while still held, so nobody takes a lock on a file that is about to go.
    ::unlink(lockPath_.c_str());
    ::close(fd_);
    fd_ = -1;
}

}  // namespace zmu
