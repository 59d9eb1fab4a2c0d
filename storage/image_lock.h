// SPDX-License-Identifier: GPL-3.0-or-later
// One writer at a time for an image file: the window that has it open, or zmutool changing it.
//
// The lock is a hidden file next to the image (".NAME.lock") held with flock() (LockFileEx on
// Windows), so it also holds across the renames that replace the image on every write. The file
// names its holder, so that a second opener can be told who has the image; the system drops the
// lock when the holder ends, however it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zmu {

class ImageFileLock {
  public:
    // Takes the lock of the image at imagePath for this process, describing it as holder (for
    // example "zmutool put"). nullopt when it is held elsewhere or cannot be taken; whyNot then
    // says who holds it or what failed, as the end of a sentence about the image. heldBy starts
    // that sentence when another holder has it ("is open in zmu (process 12 on host); ...").
    static std::optional<ImageFileLock> take(const std::string& imagePath,
                                             const std::string& holder, std::string& whyNot,
                                             const std::string& heldBy = "is open in");

    ImageFileLock(ImageFileLock&& other) noexcept;
    ImageFileLock& operator=(ImageFileLock&& other) noexcept;
    ImageFileLock(const ImageFileLock&) = delete;
    ImageFileLock& operator=(const ImageFileLock&) = delete;
    ~ImageFileLock();

    // The lock file's path, for messages and tests.
    static std::string lockPathFor(const std::string& imagePath);

  private:
    // The file descriptor, or on Windows the HANDLE; -1 for none on both.
    static constexpr std::intptr_t kNoHandle = -1;

    ImageFileLock(std::intptr_t handle, std::string lockPath)
        : handle_(handle), lockPath_(std::move(lockPath)) {}
    // The lock file's first line, as a second opener shows it.
    static std::string holderLine(const std::string& holder, unsigned long processId,
                                  const std::string& computer);
    // Who holds the lock, from the lock file's bytes.
    static std::string holderFromText(std::string text);
    void release();

    std::intptr_t handle_ = kNoHandle;
    std::string lockPath_;
};

}  // namespace zmu
