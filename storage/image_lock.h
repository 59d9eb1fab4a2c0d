// One writer at a time for an image file: the window that has it open, or zmutool changing it.
//
// The lock is a hidden file next to the image (".NAME.lock") held with flock(), so it also holds
// across the renames that replace the image on every write. The file names its holder, so that a
// second opener can be told who has the image; the kernel drops the lock when the holder ends,
// however it ends.
#pragma once

#include <optional>
#include <string>

namespace zmu {

class ImageFileLock {
  public:
    // Takes the lock of the image at imagePath for this process, describing it as holder (for
    // example "zmutool put"). nullopt when it is held elsewhere or cannot be taken; whyNot then
    // says who holds it or what failed, as the end of a sentence about the image.
    static std::optional<ImageFileLock> take(const std::string& imagePath,
                                             const std::string& holder, std::string& whyNot);

    ImageFileLock(ImageFileLock&& other) noexcept;
    ImageFileLock& operator=(ImageFileLock&& other) noexcept;
    ImageFileLock(const ImageFileLock&) = delete;
    ImageFileLock& operator=(const ImageFileLock&) = delete;
    ~ImageFileLock();

    // The lock file's path, for messages and tests.
    static std::string lockPathFor(const std::string& imagePath);

  private:
    ImageFileLock(int fd, std::string lockPath) : fd_(fd), lockPath_(std::move(lockPath)) {}
    void release();

    int fd_ = -1;
    std::string lockPath_;
};

}  // namespace zmu
