// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/image_lock.h"

#include <filesystem>
#include <utility>

#include "storage/utf8_path.h"

namespace zmu {

std::string ImageFileLock::lockPathFor(const std::string& imagePath) {
    // Every way of naming the image (a link, a relative path) must lead to the same lock.
    std::error_code error;
    // The weak form also resolves a path whose last parts do not exist yet.
    std::filesystem::path image = std::filesystem::weakly_canonical(pathFromUtf8(imagePath), error);
    if (error) {
        image = pathFromUtf8(imagePath);
    }
    const std::filesystem::path folder = image.has_parent_path() ? image.parent_path() : ".";
    // For example, /tapes/a.img gives /tapes/.a.img.lock.
    return utf8FromPath(folder / pathFromUtf8("." + utf8FromPath(image.filename()) + ".lock"));
}

std::string ImageFileLock::holderLine(const std::string& holder, unsigned long processId,
                                      const std::string& computer) {
    return holder + " (process " + std::to_string(processId) + " on " + computer + ")\n";
}

// Keeps the text before the first NUL, without its line end. The file can be empty when a holder
// has locked it but not yet written its name, hence the fallback.
std::string ImageFileLock::holderFromText(std::string text) {
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text.empty() ? std::string("another program") : text;
}

// The source is left with kNoHandle, so its destructor neither removes the lock file nor closes
// the handle.
ImageFileLock::ImageFileLock(ImageFileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), lockPath_(std::move(other.lockPath_)) {}

ImageFileLock& ImageFileLock::operator=(ImageFileLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far ends first, or its handle would be lost while still open. Without
        // the self check, moving a lock to itself would release it.
        release();
        handle_ = std::exchange(other.handle_, kNoHandle);
        lockPath_ = std::move(other.lockPath_);
    }
    return *this;
}

ImageFileLock::~ImageFileLock() {
    release();
}

}  // namespace zmu
