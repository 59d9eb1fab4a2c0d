// zmu-demo: the same window on an emulated adapter holding a sample cassette, for trying every
// command without the hardware.
#include <memory>

#include "app/demo_cassette.h"
#include "app/run_window.h"
#include "link/adapter_emulator.h"

int main(int argc, char* argv[]) {
    return zmu::runWindow(argc, argv, [] {
        auto adapter = std::make_unique<zmu::AdapterEmulator>();
        adapter->plugIn();
        zmu::loadDemoCassette(*adapter);
        adapter->insertCassette();
        return std::unique_ptr<zmu::HidBackend>(std::move(adapter));
    });
}
