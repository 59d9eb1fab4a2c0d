// Starting the program: the application object, the window on a given HID backend, the message loop.
#pragma once

#include <functional>
#include <memory>

#include "link/hid_backend.h"

namespace zmu {

// Runs the window on the backend that makeBackend returns until the window closes. An exception
// escaping the start (the backend's or the window's construction) is shown in an error box.
// Returns the process's exit code, 0.
int runWindow(int& argc, char* argv[],
              const std::function<std::unique_ptr<HidBackend>()>& makeBackend);

}  // namespace zmu
