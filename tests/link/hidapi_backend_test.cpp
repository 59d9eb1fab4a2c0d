// SPDX-License-Identifier: GPL-3.0-or-later
// The real HID backend on a machine without the adapter.
#include "link/hidapi_backend.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cerrno>
#include <filesystem>

#include "link/Uusb.h"
#include "link/platform_hid_backend.h"
#include "tests/link/link_rig.h"
#include "tests/link/real_link.h"

namespace zmu::test {
namespace {

bool hidapiInstalled() {
    auto probe = makeHidapiBackend();
    return probe->load().moduleLoaded;
}

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST(HidapiBackend, WithoutAnAdapterDiscoveryFindsNothingAndKeepsNoHandle) {
    if (!hidapiInstalled()) {
        GTEST_SKIP() << kPlatformHidLibraryName << " is not installed";
    }
    RealLink real(makeHidapiBackend());
    EXPECT_EQ(real.link.LoadHidLibrary(), LinkStatus::Ok);
    EXPECT_TRUE(real.backend->moduleLoaded());
    EXPECT_EQ(real.link.FindDevice(), LinkStatus::LinkFailure);
    EXPECT_FALSE(real.link.hasDevice());
    EXPECT_TRUE(real.backend->enumerate(kAdapterVendorId, kAdapterProductId).empty());
    // Without a handle nothing reaches the library.
    EXPECT_EQ(real.link.QueryStatus(), LinkStatus::NoDevice);
}

TEST(HidapiBackend, MissingLibraryIsReportedAndDiscoveryFails) {
    RealLink real(makeHidapiBackend("libhidapi-not-present.so.0"));
    const HidLibraryBinding binding = real.backend->load();
    EXPECT_FALSE(binding.moduleLoaded);
    EXPECT_FALSE(binding.allBound);
    EXPECT_FALSE(real.backend->moduleLoaded());
    EXPECT_EQ(real.link.LoadHidLibrary(), LinkStatus::LinkFailure);
    EXPECT_EQ(real.link.FindDevice(), LinkStatus::LinkFailure);
    EXPECT_TRUE(real.backend->enumerate(0, 0).empty());
    EXPECT_EQ(real.backend->open("/dev/hidraw0"), kNoHidHandle);
}

// A library that loads but lacks every HID entry point: nothing unbound is ever called.
TEST(HidapiBackend, LibraryWithoutTheEntryPointsFailsEveryCallSafely) {
    RealLink real(makeHidapiBackend("libm.so.6"));
    const HidLibraryBinding binding = real.backend->load();
    EXPECT_TRUE(binding.moduleLoaded);
    EXPECT_FALSE(binding.allBound);
    EXPECT_EQ(real.link.LoadHidLibrary(), LinkStatus::LinkFailure);
    EXPECT_EQ(real.link.FindDevice(), LinkStatus::LinkFailure);
    EXPECT_EQ(real.backend->open("/dev/hidraw0"), kNoHidHandle);
    Uusb::Report report{};
    EXPECT_FALSE(real.backend->sendFeatureReport(1, report.data(), report.size()));
    EXPECT_FALSE(real.backend->getFeatureReport(1, report.data(), report.size()));
    real.backend->close(1);
}

TEST(HidapiBackend, NoHandleIsNeverPassedToTheLibrary) {
    if (!hidapiInstalled()) {
        GTEST_SKIP() << kPlatformHidLibraryName << " is not installed";
    }
    RealLink real(makeHidapiBackend());
    real.backend->load();
    Uusb::Report report{};
    report[3] = 5;
    EXPECT_FALSE(real.backend->sendFeatureReport(kNoHidHandle, report.data(), report.size()));
    EXPECT_FALSE(real.backend->getFeatureReport(kNoHidHandle, report.data(), report.size()));
    EXPECT_EQ(report[3], 5);
    real.backend->close(kNoHidHandle);
}

TEST(HidapiBackend, RepeatedDiscoveryHoldsNoDescriptorsOrMemory) {
    if (!hidapiInstalled()) {
        GTEST_SKIP() << kPlatformHidLibraryName << " is not installed";
    }
    RealLink real(makeHidapiBackend());
    real.link.LoadHidLibrary();
    ASSERT_EQ(real.link.FindDevice(), LinkStatus::LinkFailure);
    const std::size_t descriptors = openDescriptors();
    const std::size_t heap = mallinfo2().uordblks;

    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(real.link.FindDevice(), LinkStatus::LinkFailure);
    }
    EXPECT_EQ(openDescriptors(), descriptors);
    // A leak of even one byte a call would show as 10 kB.
    EXPECT_LE(mallinfo2().uordblks, heap + 4096);
    EXPECT_FALSE(real.link.hasDevice());
}

// hidapi keeps the text of its last error (an enumeration that finds nothing sets one) until
// hid_exit: a backend that unloads the library without it loses that memory for good.
TEST(HidapiBackend, UnloadingTheLibraryKeepsNoMemory) {
    if (!hidapiInstalled()) {
        GTEST_SKIP() << kPlatformHidLibraryName << " is not installed";
    }
    const auto loadEnumerateUnload = [] {
        auto backend = makeHidapiBackend();
        ASSERT_TRUE(backend->load().allBound);
        EXPECT_TRUE(backend->enumerate(kAdapterVendorId, kAdapterProductId).empty());
    };
    // The first loads may leave what the loader and the test framework keep for good.
    for (int i = 0; i < 10; ++i) {
        loadEnumerateUnload();
    }
    const std::size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 200; ++i) {
        loadEnumerateUnload();
    }
    // The error text alone is over 200 bytes: 200 leaks would show as 40 kB or more.
    EXPECT_LE(mallinfo2().uordblks, heap + 16384);
}

}  // namespace
}  // namespace zmu::test

namespace zmu::test {
namespace {

TEST(HidapiBackendReason, LibraryThatCannotBeLoadedSaysWhy) {
    auto backend = makeHidapiBackend("libzmu-no-such-hidapi.so.0");
    EXPECT_FALSE(backend->load().moduleLoaded);
    EXPECT_NE(backend->lastError().text.find("libzmu-no-such-hidapi.so.0"), std::string::npos)
        << backend->lastError().text;
}

TEST(HidapiBackendReason, PathThatCannotBeOpenedGivesTheSystemsReason) {
    if (!hidapiInstalled()) {
        GTEST_SKIP() << kPlatformHidLibraryName << " is not installed";
    }
    auto backend = makeHidapiBackend();
    ASSERT_TRUE(backend->load().allBound);
    EXPECT_EQ(backend->open("/nonexistent/hidraw99"), kNoHidHandle);
    const HidError error = backend->lastError();
    EXPECT_EQ(error.code, ENOENT) << error.text;
    EXPECT_FALSE(error.text.empty());
}

}  // namespace
}  // namespace zmu::test
