// SPDX-License-Identifier: GPL-3.0-or-later
// The window's settings in the user's settings store, read at the start and written at each
// change.
#pragma once

#include "app/window_settings.h"

namespace zmu {

// As kept by the last run; a folder that no longer exists is the user's home folder, and a file
// that no longer exists is not offered.
WindowSettings loadWindowSettings();
void saveWindowSettings(const WindowSettings& settings);

}  // namespace zmu
