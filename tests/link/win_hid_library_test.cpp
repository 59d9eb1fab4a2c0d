// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows HID backend on the real hid.dll and SetupAPI, on a machine without the adapter.
#include <gtest/gtest.h>

#include <windows.h>

#include "link/Uusb.h"
#include "link/link_monitor.h"
#include "link/platform_hid_backend.h"
#include "link/win_hid_backend.h"
#include "tests/link/real_link.h"

namespace zmu::test {
namespace {

TEST(WinHidLibrary, BindsEveryEntryPoint) {
    RealLink real(makePlatformHidBackend());
    const HidLibraryBinding binding = real.backend->load();
    EXPECT_TRUE(binding.moduleLoaded);
    EXPECT_TRUE(binding.allBound);
    EXPECT_EQ(real.link.LoadHidLibrary(), LinkStatus::Ok);
}

// The system's own HID devices (wine has virtual ones, Windows at least its keyboard and mouse)
// show the whole path through the real calls: the list, the detail record, the opening and the
// attributes.
TEST(WinHidLibrary, EnumeratesThePresentInterfaces) {
    RealLink real(makePlatformHidBackend());
    ASSERT_TRUE(real.backend->load().allBound);
    const std::vector<HidDeviceInfo> devices = real.backend->enumerate(0, 0);
    ASSERT_FALSE(devices.empty()) << "no HID interface found at all";
    for (const HidDeviceInfo& device : devices) {
        SCOPED_TRACE(device.path);
        EXPECT_FALSE(device.path.empty());
        EXPECT_NE(device.vendorId, 0);
        // Each path opens again by itself, as the link opens the adapter's.
        const HidHandle handle = real.backend->open(device.path);
        EXPECT_NE(handle, kNoHidHandle);
        real.backend->close(handle);
    }
}

TEST(WinHidLibrary, WithoutAnAdapterEveryTickSearchesAndFindsNothing) {
    RealLink real(makePlatformHidBackend());
    ASSERT_EQ(real.link.LoadHidLibrary(), LinkStatus::Ok);
    if (!real.backend->enumerate(kAdapterVendorId, kAdapterProductId).empty()) {
        GTEST_SKIP() << "an adapter is plugged in";
    }
    LinkMonitor monitor;
    for (int tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE(tick);
        const LinkTick result = monitor.tick(real.link);
        EXPECT_EQ(statusCode(result.status), 95);
        EXPECT_EQ(result.state, LinkState::NoAdapter);
        EXPECT_FALSE(result.cassetteBecameReady);
        // The discovery the tick ran found nothing.
        EXPECT_EQ(real.link.lastStatus(), LinkStatus::LinkFailure);
        EXPECT_FALSE(real.link.hasDevice());
    }
}

TEST(WinHidLibrary, RepeatedDiscoveryHoldsNoHandles) {
    RealLink real(makePlatformHidBackend());
    real.link.LoadHidLibrary();
    ASSERT_EQ(real.link.FindDevice(), LinkStatus::LinkFailure);
    DWORD before = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &before));
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(real.link.FindDevice(), LinkStatus::LinkFailure);
    }
    DWORD after = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &after));
    // Each discovery opens every interface once: one handle kept a call would show as 50.
    EXPECT_LE(after, before + 10);
}

TEST(WinHidLibrary, MissingLibraryIsReportedAndDiscoveryFails) {
    RealLink real(makeWinHidBackend("hid-not-present.dll"));
    const HidLibraryBinding binding = real.backend->load();
    EXPECT_FALSE(binding.moduleLoaded);
    EXPECT_FALSE(binding.allBound);
    EXPECT_EQ(real.link.LoadHidLibrary(), LinkStatus::LinkFailure);
    EXPECT_EQ(real.link.FindDevice(), LinkStatus::LinkFailure);
    EXPECT_TRUE(real.backend->enumerate(0, 0).empty());
}

// A library that loads but has none of the HID entry points: nothing unbound is called.
TEST(WinHidLibrary, LibraryWithoutTheEntryPointsFailsEveryCallSafely) {
    RealLink real(makeWinHidBackend("kernel32.dll"));
    const HidLibraryBinding binding = real.backend->load();
    EXPECT_TRUE(binding.moduleLoaded);
    EXPECT_FALSE(binding.allBound);
    EXPECT_EQ(real.link.LoadHidLibrary(), LinkStatus::LinkFailure);
    EXPECT_EQ(real.link.FindDevice(), LinkStatus::LinkFailure);
    EXPECT_TRUE(real.backend->enumerate(0, 0).empty());
    Uusb::Report report{};
    EXPECT_FALSE(real.backend->sendFeatureReport(1, report.data(), report.size()));
    EXPECT_FALSE(real.backend->getFeatureReport(1, report.data(), report.size()));
}

}  // namespace
}  // namespace zmu::test
