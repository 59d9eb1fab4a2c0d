// SPDX-License-Identifier: GPL-3.0-or-later
// zmu-demo: the same window on an emulated adapter holding a sample cassette, for trying every
// command without the hardware.
#include <memory>

#include "app/run_window.h"
#include "link/adapter_emulator.h"
#include "session/demo_cassette.h"

int main(int argc, char* argv[]) {
    const zmu::WindowProgram program{
        "zmu-demo",
        "The window of zmu on an emulated adapter holding a sample cassette, for trying every\n"
        "command without the hardware. Nothing of the sample cassette is kept when the window\n"
        "closes.\n",
        true};
    return zmu::runWindow(argc, argv, program, [] {
        auto adapter = std::make_unique<zmu::AdapterEmulator>();
        adapter->setLogging(false);  // nobody reads it, and it would grow with every command
        adapter->plugIn();
        zmu::loadDemoCassette(*adapter);
        adapter->insertCassette();
        return std::unique_ptr<zmu::HidBackend>(std::move(adapter));
    });
}
