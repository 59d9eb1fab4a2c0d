// SPDX-License-Identifier: GPL-3.0-or-later
// One program at a time on the adapter: the lock follows the devices open through the backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "link/Uusb.h"
#include "link/adapter_emulator.h"
#include "link/clock.h"
#include "session/adapter_locking_backend.h"
#include "tests/storage/temp_dir.h"

namespace {

using namespace zmu;

std::unique_ptr<AdapterLockingBackend> lockedEmulator(const std::string& holder) {
    auto emulator = std::make_unique<AdapterEmulator>();
    emulator->plugIn();
    emulator->insertCassette();
    return std::make_unique<AdapterLockingBackend>(std::move(emulator), holder);
}

class AdapterLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef _WIN32
        ASSERT_EQ(::_putenv_s("XDG_RUNTIME_DIR", dir_.file("").c_str()), 0);
#else
        ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", dir_.file("").c_str(), 1), 0);
#endif
    }
    zmu::testing::TempDir dir_;
};

TEST_F(AdapterLockTest, TheSecondOpenerIsRefusedWhileTheFirstHoldsTheAdapter) {
    SteadyLinkClock clock;
    const auto window = lockedEmulator("zmu");
    const auto tool = lockedEmulator("zmutool device save");
    Uusb windowLink(*window, clock);
    Uusb toolLink(*tool, clock);
    windowLink.LoadHidLibrary();
    toolLink.LoadHidLibrary();

    ASSERT_EQ(windowLink.FindDevice(), LinkStatus::Ok);
    EXPECT_EQ(AdapterLock::lockPath(), dir_.file(".zmu-adapter.lock"));
    EXPECT_EQ(toolLink.FindDevice(), LinkStatus::LinkFailure);
    EXPECT_EQ(tool->refusal().find("is in use by zmu (process "), 0U) << tool->refusal();
    EXPECT_NE(tool->refusal().find("; close it there first"), std::string::npos);

    // The window's link monitor drops the handle after a lost link: the adapter is free then.
    windowLink.CloseDevice();
    ASSERT_EQ(toolLink.FindDevice(), LinkStatus::Ok) << tool->refusal();
    EXPECT_EQ(tool->refusal(), "");
    EXPECT_EQ(windowLink.FindDevice(), LinkStatus::LinkFailure);
    EXPECT_EQ(window->refusal().find("is in use by zmutool device save (process "), 0U);
    toolLink.CloseDevice();
    EXPECT_EQ(windowLink.FindDevice(), LinkStatus::Ok);
}

TEST_F(AdapterLockTest, AFailedOpenDoesNotKeepTheLock) {
    SteadyLinkClock clock;
    auto emulator = std::make_unique<AdapterEmulator>();
    emulator->plugIn();
    emulator->setOpenFails(AdapterEmulator::kAdapterPath, true);
    AdapterLockingBackend failing(std::move(emulator), "zmu");
    Uusb failingLink(failing, clock);
    failingLink.LoadHidLibrary();
    EXPECT_EQ(failingLink.FindDevice(), LinkStatus::LinkFailure);

    const auto other = lockedEmulator("zmutool device status");
    Uusb otherLink(*other, clock);
    otherLink.LoadHidLibrary();
    EXPECT_EQ(otherLink.FindDevice(), LinkStatus::Ok) << other->refusal();
}

}  // namespace
