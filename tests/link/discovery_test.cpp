#include <gtest/gtest.h>

#include <functional>

#include "tests/link/link_rig.h"

namespace zmu::testing {
namespace {

constexpr const char* kAdapter = AdapterEmulator::kAdapterPath;

// A link whose library is bound but which has not looked for the adapter yet.
struct Unopened {
    Unopened() {
        link.LoadHidLibrary();
        adapter.clearLog();
    }
    AdapterEmulator adapter;
    NullTransferObserver observer;
    SteppingClock clock;
    Uusb link{adapter, observer, clock};
};

TEST(LoadHidLibrary, ReportsWhetherEverythingWasBound) {
    struct Case {
        const char* name;
        bool libraryMissing;
        bool entryPointMissing;
        int expected;
    };
    for (const Case& c : {Case{"Complete", false, false, kStatusOk},
                          Case{"LibraryMissing", true, false, kStatusLinkFailure},
                          Case{"EntryPointMissing", false, true, kStatusLinkFailure}}) {
        SCOPED_TRACE(c.name);
        AdapterEmulator adapter;
        NullTransferObserver observer;
        SteppingClock clock;
        Uusb link(adapter, observer, clock);
        adapter.setLibraryMissing(c.libraryMissing);
        adapter.setEntryPointMissing(c.entryPointMissing);
        EXPECT_EQ(link.LoadHidLibrary(), c.expected);
        EXPECT_EQ(link.lastStatus(), c.expected);
        EXPECT_FALSE(link.hasDevice());
    }
}

struct DiscoveryCase {
    const char* name;
    std::function<void(AdapterEmulator&)> arrange;
    int expected;
    std::vector<std::string> log;  // what discovery did, in order
};

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(Discovery, OpensTheFirstAdapterInEnumerationOrderAndNothingElse) {
    const DiscoveryCase& c = GetParam();
    Unopened rig;
    c.arrange(rig.adapter);
    rig.adapter.clearLog();

    EXPECT_EQ(rig.link.FindDevice(), c.expected);
    EXPECT_EQ(rig.link.lastStatus(), c.expected);
    EXPECT_EQ(describe(rig.adapter.log()), c.log);
    EXPECT_EQ(rig.link.hasDevice(), c.expected == kStatusOk);
    // Only the kept handle stays open.
    EXPECT_EQ(rig.adapter.openHandleCount(), c.expected == kStatusOk ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Discovery,
    ::testing::Values(
        DiscoveryCase{"AdapterAlone",
                      [](AdapterEmulator&) {},
                      kStatusOk,
                      {"Enumerate", std::string("Open ") + kAdapter}},
        DiscoveryCase{"TwoAdaptersLowerIndexWins",
                      [](AdapterEmulator& a) { a.addDeviceAhead(0x0483, 0x5711, "hid:first"); },
                      kStatusOk,
                      {"Enumerate", "Open hid:first"}},
        DiscoveryCase{"SecondAdapterBehindIsNeverOpened",
                      [](AdapterEmulator& a) { a.addDeviceBehind(0x0483, 0x5711, "hid:second"); },
                      kStatusOk,
                      {"Enumerate", std::string("Open ") + kAdapter}},
        DiscoveryCase{"ForeignProductOfTheSameVendorAhead",
                      [](AdapterEmulator& a) { a.addDeviceAhead(0x0483, 0x5712, "hid:other"); },
                      kStatusOk,
                      {"Enumerate", std::string("Open ") + kAdapter}},
        DiscoveryCase{"AdapterThatCannotBeOpenedIsSkipped",
                      [](AdapterEmulator& a) {
                          a.addDeviceAhead(0x0483, 0x5711, "hid:first");
                          a.setOpenFails("hid:first", true);
                      },
                      kStatusOk,
                      {"Enumerate", "Open! hid:first", std::string("Open ") + kAdapter}},
        DiscoveryCase{"NothingPresent",
                      [](AdapterEmulator& a) { a.unplug(); },
                      kStatusLinkFailure,
                      {"Enumerate"}},
        DiscoveryCase{"OnlyForeignDevices",
                      [](AdapterEmulator& a) {
                          a.unplug();
                          a.addDeviceAhead(0x046D, 0xC52B, "hid:mouse");
                          a.addDeviceBehind(0x0483, 0x5750, "hid:other");
                      },
                      kStatusLinkFailure,
                      {"Enumerate"}},
        DiscoveryCase{"OnlyAdapterCannotBeOpened",
                      [](AdapterEmulator& a) { a.setOpenFails(kAdapter, true); },
                      kStatusLinkFailure,
                      {"Enumerate", std::string("Open! ") + kAdapter}}),
    CaseName{});

TEST(OpenHidDevice, ForeignInterfaceIsOpenedClosedAndNeverKept) {
    Unopened rig;
    rig.adapter.addDeviceAhead(0x0483, 0x5712, "hid:other");
    EXPECT_EQ(rig.link.OpenHidDevice({"hid:other", 0x0483, 0x5712}), kStatusLinkFailure);
    EXPECT_EQ(describe(rig.adapter.log()),
              (std::vector<std::string>{"Open hid:other", "Close hid:other"}));
    EXPECT_FALSE(rig.link.hasDevice());
    EXPECT_EQ(rig.adapter.openHandleCount(), 0);
    EXPECT_EQ(rig.link.QueryStatus(), kStatusNoDevice);
}

TEST(OpenHidDevice, AdapterIsKeptAndAnswers) {
    Unopened rig;
    EXPECT_EQ(rig.link.OpenHidDevice({kAdapter, 0x0483, 0x5711}), kStatusOk);
    EXPECT_TRUE(rig.link.hasDevice());
    EXPECT_EQ(rig.link.QueryStatus(), kStatusOk);
}

TEST(OpenHidDevice, SecondAdapterReplacesTheHeldHandleWithoutLeakingIt) {
    Unopened rig;
    rig.adapter.addDeviceBehind(0x0483, 0x5711, "hid:second");
    ASSERT_EQ(rig.link.OpenHidDevice({kAdapter, 0x0483, 0x5711}), kStatusOk);
    ASSERT_EQ(rig.link.OpenHidDevice({"hid:second", 0x0483, 0x5711}), kStatusOk);
    EXPECT_EQ(rig.adapter.openHandleCount(), 1);
    EXPECT_EQ(rig.link.QueryStatus(), kStatusOk);
}

TEST(FindDevice, LibraryMissingFailsWithoutEnumeratingOnEveryCall) {
    AdapterEmulator adapter;
    NullTransferObserver observer;
    SteppingClock clock;
    Uusb link(adapter, observer, clock);
    adapter.setLibraryMissing(true);
    ASSERT_EQ(link.LoadHidLibrary(), kStatusLinkFailure);
    adapter.clearLog();
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(link.FindDevice(), kStatusLinkFailure);
        EXPECT_EQ(link.lastStatus(), kStatusLinkFailure);
    }
    EXPECT_TRUE(adapter.log().empty());
    EXPECT_FALSE(link.hasDevice());
}

TEST(FindDevice, IncompleteLibraryStillDiscoversAndTransfers) {
    AdapterEmulator adapter;
    NullTransferObserver observer;
    SteppingClock clock;
    Uusb link(adapter, observer, clock);
    adapter.setEntryPointMissing(true);
    ASSERT_EQ(link.LoadHidLibrary(), kStatusLinkFailure);
    EXPECT_EQ(link.FindDevice(), kStatusOk);
    std::vector<std::uint8_t> target(6400);
    EXPECT_EQ(link.ReadBlocks(2000, 10, target.data()), kStatusOk);
}

TEST(FindDevice, UnpluggedAdapterIsFoundAgainAfterItReturns) {
    Unopened rig;
    ASSERT_EQ(rig.link.FindDevice(), kStatusOk);
    rig.adapter.unplug();
    EXPECT_EQ(rig.link.QueryStatus(), kStatusLinkFailure);
    rig.link.CloseDevice();
    EXPECT_EQ(rig.link.FindDevice(), kStatusLinkFailure);
    rig.adapter.plugIn();
    EXPECT_EQ(rig.link.FindDevice(), kStatusOk);
    EXPECT_EQ(rig.link.QueryStatus(), kStatusOk);
    EXPECT_EQ(rig.adapter.openHandleCount(), 1);
}

TEST(CloseDevice, ClosesAndForgetsTheHandleOnce) {
    Unopened rig;
    ASSERT_EQ(rig.link.FindDevice(), kStatusOk);
    rig.link.CloseDevice();
    rig.link.CloseDevice();
    EXPECT_FALSE(rig.link.hasDevice());
    EXPECT_EQ(rig.adapter.openHandleCount(), 0);
    EXPECT_EQ(describe(rig.adapter.log()),
              (std::vector<std::string>{"Enumerate", std::string("Open ") + kAdapter,
                                        std::string("Close ") + kAdapter}));
    EXPECT_EQ(rig.link.QueryStatus(), kStatusNoDevice);
}

}  // namespace
}  // namespace zmu::testing
