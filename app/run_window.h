// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the program: the command line, the application object, the window on a given HID
// backend, the message loop.
#pragma once

#include <functional>
#include <memory>

#include "link/hid_backend.h"

namespace zmu {

// What --help and --version tell of a window program.
struct WindowProgram {
    const char* name;     // the command, which is also the name of its desktop entry
    const char* summary;  // what it is, the lines of --help after the usage line
    bool demo = false;    // the backend is an emulated cassette, which the window says
};

// Makes the platform title every window with its caption alone: Qt would append the application's
// name, in one language, after the caption the window shows in the other.
void titleWindowsByCaptionAlone();

// Answers --help and --version on standard output without opening a window (so they work with no
// display), and refuses any argument that neither Qt nor the program knows. Otherwise runs the
// window until it closes: on a cassette image file when the command line names one, else on the
// backend that makeBackend returns. An exception escaping the start (the backend's or the window's
// construction) is shown in an error box. Returns the process's exit code: 2 for a refused
// argument, 1 for an image file that cannot be opened (after an error box and a line on standard
// error), otherwise 0.
int runWindow(int& argc, char* argv[], const WindowProgram& program,
              const std::function<std::unique_ptr<HidBackend>()>& makeBackend);

}  // namespace zmu
