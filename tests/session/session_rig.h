// SPDX-License-Identifier: GPL-3.0-or-later
// A cassette session on the adapter emulator (plugged in, a formatted cassette inserted, the
// adapter found), a reporter that keeps the text as the window would show it, and a temporary
// folder for files.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "link/adapter_emulator.h"
#include "session/cassette_controller.h"
#include "session/cassette_session.h"
#include "session/demo_cassette.h"
#include "tests/storage/temp_dir.h"
#include "tests/support/cassette_bytes.h"
#include "tests/support/stepping_link_clock.h"

namespace zmu::test {

// The text the window would show, and the progress it was told.
class TextAreaModel final : public CommandReporter {
  public:
    void clearText() override {
        lines.clear();
        ++clears;
    }
    void appendLines(std::vector<std::string> added) override {
        lines.insert(lines.end(), added.begin(), added.end());
    }
    void progress(int blocksDone, int blocksTotal) override {
        lastDone = blocksDone;
        lastTotal = blocksTotal;
        ++progressCalls;
    }

    std::vector<std::string> lines;
    int clears = 0;
    int lastDone = -1;
    int lastTotal = -1;
    int progressCalls = 0;
};

using TempFolder = zmu::testing::TempDir;

// Plugs the adapter in with a formatted cassette inserted and lets the session find it.
inline void connectFormattedCassette(AdapterEmulator& adapter, CassetteSession& session) {
    adapter.plugIn();
    formatCassette(adapter);
    adapter.insertCassette();
    session.LoadHidLibrary();
    if (session.link().FindDevice() != LinkStatus::Ok) {
        ADD_FAILURE() << "the emulated adapter was not found";
    }
    adapter.clearLog();
}

struct SessionRig {
    SessionRig() { connectFormattedCassette(adapter, session); }

    AdapterEmulator adapter;
    SteppingLinkClock clock;
    CassetteSession session{adapter, clock};
    TextAreaModel text;
    TempFolder folder;
};

// The same, with the controller that owns the session.
struct ControllerRig {
    ControllerRig() { connectFormattedCassette(adapter, controller.session()); }

    AdapterEmulator adapter;
    SteppingLinkClock clock;
    CassetteController controller{adapter, clock};
    TextAreaModel text;
    TempFolder folder;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

}  // namespace zmu::test
