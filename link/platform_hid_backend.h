// SPDX-License-Identifier: GPL-3.0-or-later
// The HID backend of the platform the program was built for: hidapi's hidraw build on Linux,
// hid.dll with SetupAPI on Windows. Each is bound at run time, so that the program starts (and
// shows its link as down) on a machine without the library.
#pragma once

#include <memory>

#include "link/hid_backend.h"

namespace zmu {

// The library the platform's backend binds, as the programs name it to the user.
#ifdef _WIN32
inline constexpr const char* kPlatformHidLibraryName = "hid.dll";
#else
inline constexpr const char* kPlatformHidLibraryName = "libhidapi-hidraw.so.0";
#endif

std::unique_ptr<HidBackend> makePlatformHidBackend();

}  // namespace zmu
