// SPDX-License-Identifier: GPL-3.0-or-later
// This process's ID, as the image lock names its holder.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zmu::test {

inline unsigned long thisProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

}  // namespace zmu::test
