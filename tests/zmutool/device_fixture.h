// SPDX-License-Identifier: GPL-3.0-or-later
// zmutool's device commands run in-process on the adapter emulator, through the entry point main
// uses, with the adapter lock in the test's own folder.
#pragma once

#include <string>
#include <vector>

#include "link/adapter_emulator.h"
#include "storage/cassette_image.h"
#include "tool_fixture.h"

namespace zmu::tool::testing {

class DeviceTest : public ToolTest {
  protected:
    void SetUp() override;
    // zmutool with args, its device commands reaching the emulator.
    RunResult runWithAdapter(const std::vector<std::string>& args);
    // The emulator's cassette made to hold the image's zones and catalog.
    void insertImage(const CassetteImage& image);
    // The emulator's cassette as an image.
    CassetteImage cassette() const;

    AdapterEmulator adapter;
};

}  // namespace zmu::tool::testing
