// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/adapter_lock.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "storage/utf8_path.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zmu {

namespace {

// Where the lock lies: the name it is taken for, as if it were an image file (its lock file lies
// beside it), and whether the folder is this user's alone.
struct LockPlace {
    std::string name;
    bool ownFolder = false;
};

LockPlace lockPlace() {
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder != nullptr && *runtimeFolder != '\0') {
        return {utf8FromPath(pathFromUtf8(runtimeFolder) / "zmu-adapter"), true};
    }
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        folder = ".";
    }
#ifdef _WIN32
    // The temporary folder is the user's own.
    return {utf8FromPath(folder / "zmu-adapter"), !error};
#else
    // A folder shared by every user: each has a lock of their own, and no other file is kept
    // there, where another user could have put a link in its place.
    return {utf8FromPath(folder / ("zmu-adapter-" + std::to_string(::getuid()))), false};
#endif
}

// The uses counted so far; 0 for none or a count that cannot be read.
std::uint64_t readUses(const std::string& path) {
    std::ifstream file(pathFromUtf8(path));
    std::uint64_t uses = 0;
    return file >> uses ? uses : 0;
}

}  // namespace

std::string AdapterLock::lockPath() {
    return ImageFileLock::lockPathFor(lockPlace().name);
}

std::optional<AdapterLock> AdapterLock::take(const std::string& holder, std::string& whyNot) {
    const LockPlace place = lockPlace();
    std::optional<ImageFileLock> lock =
        ImageFileLock::take(place.name, holder, whyNot, "is in use by");
    if (!lock) {
        return std::nullopt;
    }
    std::string usesPath;
    if (place.ownFolder) {
        usesPath = utf8FromPath(pathFromUtf8(place.name).parent_path() / ".zmu-adapter.uses");
    }
    return AdapterLock(std::move(*lock), std::move(usesPath));
}

AdapterLock::AdapterLock(ImageFileLock lock, std::string usesPath)
    : lock_(std::move(lock)), usesPath_(std::move(usesPath)) {
    if (!usesPath_.empty()) {
        usesBefore_ = readUses(usesPath_);
    }
}

AdapterLock::AdapterLock(AdapterLock&& other) noexcept
    : lock_(std::move(other.lock_)),
      usesPath_(std::exchange(other.usesPath_, std::string())),
      usesBefore_(other.usesBefore_) {}

AdapterLock& AdapterLock::operator=(AdapterLock&& other) noexcept {
    if (this != &other) {
        countUse();
        lock_ = std::move(other.lock_);
        usesPath_ = std::exchange(other.usesPath_, std::string());
        usesBefore_ = other.usesBefore_;
    }
    return *this;
}

AdapterLock::~AdapterLock() {
    countUse();
}

void AdapterLock::countUse() {
    if (usesPath_.empty()) {
        return;
    }
    // Written while the lock is still held, so no other program reads it half written.
    std::ofstream file(pathFromUtf8(usesPath_), std::ios::trunc);
    file << usesBefore_.value_or(0) + 1 << '\n';
    usesPath_.clear();
}

}  // namespace zmu
