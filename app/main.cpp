// SPDX-License-Identifier: GPL-3.0-or-later
// zmu: the cassette tool on the machine's own HID adapter.
#include <memory>
#include <string>

#include "app/run_window.h"
#include "link/platform_hid_backend.h"
#include "session/adapter_locking_backend.h"

int main(int argc, char* argv[]) {
    static const std::string summary =
        std::string(
            "Reads, writes, backs up and formats the ZMU memory cassette of the NC-31 lathe "
            "CNC\nthrough its USB adapter (0483:5711), opened with ") +
        zmu::kPlatformHidLibraryName + ".\n";
    const zmu::WindowProgram program{"zmu", summary.c_str()};
    // While a command or a tick of the window uses the adapter, zmutool's device commands are
    // refused, and the other way round; an idle window holds nothing.
    return zmu::runWindow(argc, argv, program, [] {
        return std::make_unique<zmu::AdapterLockingBackend>(zmu::makePlatformHidBackend(), "zmu");
    });
}
