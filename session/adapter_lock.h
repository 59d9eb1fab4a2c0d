// SPDX-License-Identifier: GPL-3.0-or-later
// One program at a time on the adapter: two programs exchanging reports with one adapter would
// interleave their exchanges. The window and zmutool's device commands take this per-user lock
// while they hold the adapter open; the second is refused with who holds it, never kept waiting.
//
// The lock file lies in $XDG_RUNTIME_DIR, or when that is not set in the temporary folder under a
// name that holds the user's id. It is held like an image file's lock, so the system drops it
// when the holder ends, however it ends.
#pragma once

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

  private:
    explicit AdapterLock(ImageFileLock lock) : lock_(std::move(lock)) {}

    ImageFileLock lock_;
};

}  // namespace zmu
