// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows HID backend: hid.dll and SetupAPI, bound at run time.
#pragma once

#include <memory>
#include <string>

#include "link/hid_backend.h"

namespace zmu {

std::unique_ptr<HidBackend> makeWinHidBackend();
// The same with another library in place of hid.dll; tests use it to see a missing library, or one
// without the HID entry points, handled.
std::unique_ptr<HidBackend> makeWinHidBackend(const std::string& hidLibraryName);

}  // namespace zmu
