// SPDX-License-Identifier: GPL-3.0-or-later
// One program at a time on the adapter: two programs exchanging reports with one adapter would
// interleave their exchanges. The window and zmutool's device commands take this per-user lock
// while they hold the adapter open; the second is refused with who holds it, never kept waiting.
//
// The lock file lies in $XDG_RUNTIME_DIR, or when that is not set in the temporary folder under a
// name that holds the user's id. It is held like an image file's lock, so the system drops it
// when the holder ends, however it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/image_lock.h"

namespace zmu {

class AdapterLock {
  public:
    // Takes the lock for this process, describing it as holder ("zmu", "zmutool device save").
    // nullopt when another program has the adapter or the lock cannot be taken; whyNot then ends a
    // sentence about the adapter: "is in use by zmu (process 12 on host); close it there first".
    static std::optional<AdapterLock> take(const std::string& holder, std::string& whyNot);

    // The lock file's path, for messages and tests.
    static std::string lockPath();

    // How many uses of the adapter, by any program, ended before this one began: a program that
    // finds more than there were after its own last use knows that another has used the adapter
    // in between. Counted in a file beside the lock where that folder is the user's own
    // ($XDG_RUNTIME_DIR, or on Windows the temporary folder); nullopt elsewhere.
    std::optional<std::uint64_t> usesBefore() const { return usesBefore_; }

    AdapterLock(AdapterLock&& other) noexcept;
    AdapterLock& operator=(AdapterLock&& other) noexcept;
    AdapterLock(const AdapterLock&) = delete;
    AdapterLock& operator=(const AdapterLock&) = delete;
    // Counts this use, then lets the adapter go.
    ~AdapterLock();

  private:
    AdapterLock(ImageFileLock lock, std::string usesPath);
    void countUse();

    ImageFileLock lock_;
    std::string usesPath_;  // empty when the uses are not counted, or once counted
    std::optional<std::uint64_t> usesBefore_;
};

}  // namespace zmu
