// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux HID backend: hidapi's hidraw build, bound at run time so that the program starts (and
// shows its link as down) on a machine without it.
#pragma once

#include <memory>
#include <string>

#include "link/hid_backend.h"

namespace zmu {

std::unique_ptr<HidBackend> makeHidapiBackend();
// The same over a library of another name; tests use it to see a missing library handled.
std::unique_ptr<HidBackend> makeHidapiBackend(const std::string& libraryName);

}  // namespace zmu
