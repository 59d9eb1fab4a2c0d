// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/adapter_lock.h"

#include <cstdlib>
#include <filesystem>

#include "storage/utf8_path.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zmu {

namespace {

// The name the lock is taken for, as if it were an image file: its lock file lies beside it.
std::string lockedName() {
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder != nullptr && *runtimeFolder != '\0') {
        // A folder of this user's alone.
        return utf8FromPath(pathFromUtf8(runtimeFolder) / "zmu-adapter");
    }
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        folder = ".";
    }
#ifdef _WIN32
    // The temporary folder is the user's own.
    return utf8FromPath(folder / "zmu-adapter");
#else
    // A folder shared by every user: each has a lock of their own.
    return utf8FromPath(folder / ("zmu-adapter-" + std::to_string(::getuid())));
#endif
}

}  // namespace

std::string AdapterLock::lockPath() {
    return ImageFileLock::lockPathFor(lockedName());
}

std::optional<AdapterLock> AdapterLock::take(const std::string& holder, std::string& whyNot) {
    std::optional<ImageFileLock> lock =
        ImageFileLock::take(lockedName(), holder, whyNot, "is in use by");
    if (!lock) {
        return std::nullopt;
    }
    return AdapterLock(std::move(*lock));
}

}  // namespace zmu
