// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "tests/link/link_rig.h"

namespace zmu::test {
namespace {

// Checks how the link gets from a HID library to one open adapter, and how it lets go of it again.
// Each test sets up the emulator, calls the link and then compares the returned status, the
// emulator's log of calls and its count of open handles, so that a needless open or a leaked
// handle fails the test even when the status is right. The library has to be loaded before a
// search, and a dead or unwanted handle is given up with CloseDevice(). LinkFailure means that an
// attempt failed, NoDevice that no handle is held.
constexpr const char* kAdapter = AdapterEmulator::kAdapterPath;

// A link whose library is bound but which has not looked for the adapter yet.
struct Unopened {
    // Clearing the log removes the entries of the library load, so the logs compared later start
    // with the search itself.
    Unopened() {
        link.LoadHidLibrary();
        adapter.clearLog();
    }
    // The link is built from the adapter and the clock, so both are declared before it: members
    // are initialised in the order of their declaration.
    AdapterEmulator adapter;
    SteppingLinkClock clock;
    Uusb link{adapter, clock};
};

TEST(LoadHidLibrary, ReportsWhetherEverythingWasBound) {
    struct Case {
        const char* name;
        bool libraryMissing;
        bool entryPointMissing;
        LinkStatus expected;
    };
    for (const Case& c : {Case{"Complete", false, false, LinkStatus::Ok},
                          Case{"LibraryMissing", true, false, LinkStatus::LinkFailure},
                          Case{"EntryPointMissing", false, true, LinkStatus::LinkFailure}}) {
        SCOPED_TRACE(c.name);
        AdapterEmulator adapter;
        SteppingLinkClock clock;
        Uusb link(adapter, clock);
        // Both switches are set before LoadHidLibrary(), which is the call that looks at them. A
        // missing entry point is reported like a missing library, though the link can still work
        // with what was bound.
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
    LinkStatus expected;
    std::vector<std::string> log;  // what discovery did, in order
};

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(Discovery, OpensTheFirstAdapterInEnumerationOrderAndNothingElse) {
    const DiscoveryCase& c = GetParam();
    Unopened rig;
    c.arrange(rig.adapter);
    // Drops whatever the arrange step logged, so the comparison covers FindDevice() alone.
    rig.adapter.clearLog();

    EXPECT_EQ(rig.link.FindDevice(), c.expected);
    EXPECT_EQ(rig.link.lastStatus(), c.expected);
    EXPECT_EQ(describe(rig.adapter.log()), c.log);
    EXPECT_EQ(rig.link.hasDevice(), c.expected == LinkStatus::Ok);
    // Only the kept handle stays open.
    EXPECT_EQ(rig.adapter.openHandleCount(), c.expected == LinkStatus::Ok ? 1 : 0);
}

// In the expected logs "Open" is an open that succeeded and "Open!" one that failed. A log ends at
// the first success, because later adapters are not tried. Devices with other ids do not appear in
// it at all: they are passed over by their ids, without being opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, Discovery,
    ::testing::Values(
        DiscoveryCase{"AdapterAlone",
                      [](AdapterEmulator&) {},
                      LinkStatus::Ok,
                      {"Enumerate", std::string("Open ") + kAdapter}},
        DiscoveryCase{"TwoAdaptersLowerIndexWins",
                      [](AdapterEmulator& a) { a.addDeviceAhead(0x0483, 0x5711, "hid:first"); },
                      LinkStatus::Ok,
                      {"Enumerate", "Open hid:first"}},
        DiscoveryCase{"SecondAdapterBehindIsNeverOpened",
                      [](AdapterEmulator& a) { a.addDeviceBehind(0x0483, 0x5711, "hid:second"); },
                      LinkStatus::Ok,
                      {"Enumerate", std::string("Open ") + kAdapter}},
        DiscoveryCase{"ForeignProductOfTheSameVendorAhead",
                      [](AdapterEmulator& a) { a.addDeviceAhead(0x0483, 0x5712, "hid:other"); },
                      LinkStatus::Ok,
                      {"Enumerate", std::string("Open ") + kAdapter}},
        DiscoveryCase{"AdapterThatCannotBeOpenedIsSkipped",
                      [](AdapterEmulator& a) {
                          // This adapter comes first and matches by its ids, so it is tried and
                          // fails; the search then has to go on to the built-in one instead of
                          // giving up.
                          a.addDeviceAhead(0x0483, 0x5711, "hid:first");
                          a.setOpenFails("hid:first", true);
                      },
                      LinkStatus::Ok,
                      {"Enumerate", "Open! hid:first", std::string("Open ") + kAdapter}},
        DiscoveryCase{"NothingPresent",
                      [](AdapterEmulator& a) { a.unplug(); },
                      LinkStatus::LinkFailure,
                      {"Enumerate"}},
        DiscoveryCase{"OnlyForeignDevices",
                      [](AdapterEmulator& a) {
                          // Takes the built-in adapter out of the enumeration, so that only
                          // devices with other ids are left. One shares the vendor id, which must
                          // not be enough for a match.
                          a.unplug();
                          a.addDeviceAhead(0x046D, 0xC52B, "hid:mouse");
                          a.addDeviceBehind(0x0483, 0x5750, "hid:other");
                      },
                      LinkStatus::LinkFailure,
                      {"Enumerate"}},
        DiscoveryCase{"OnlyAdapterCannotBeOpened",
                      [](AdapterEmulator& a) { a.setOpenFails(kAdapter, true); },
                      LinkStatus::LinkFailure,
                      {"Enumerate", std::string("Open! ") + kAdapter}}),
    CaseName{});

// Unlike FindDevice(), this call opens the interface it is given before turning it down, so it has
// to close the handle again itself.
TEST(OpenHidDevice, ForeignInterfaceIsOpenedClosedAndNeverKept) {
    Unopened rig;
    rig.adapter.addDeviceAhead(0x0483, 0x5712, "hid:other");
    EXPECT_EQ(rig.link.OpenHidDevice({"hid:other", 0x0483, 0x5712}), LinkStatus::LinkFailure);
    EXPECT_EQ(describe(rig.adapter.log()),
              (std::vector<std::string>{"Open hid:other", "Close hid:other"}));
    EXPECT_FALSE(rig.link.hasDevice());
    EXPECT_EQ(rig.adapter.openHandleCount(), 0);
    EXPECT_EQ(rig.link.QueryStatus(), LinkStatus::NoDevice);
}

TEST(OpenHidDevice, AdapterIsKeptAndAnswers) {
    Unopened rig;
    EXPECT_EQ(rig.link.OpenHidDevice({kAdapter, 0x0483, 0x5711}), LinkStatus::Ok);
    EXPECT_TRUE(rig.link.hasDevice());
    EXPECT_EQ(rig.link.QueryStatus(), LinkStatus::Ok);
}

TEST(OpenHidDevice, SecondAdapterReplacesTheHeldHandleWithoutLeakingIt) {
    Unopened rig;
    rig.adapter.addDeviceBehind(0x0483, 0x5711, "hid:second");
    ASSERT_EQ(rig.link.OpenHidDevice({kAdapter, 0x0483, 0x5711}), LinkStatus::Ok);
    // The count of 1 below means that the first handle was closed when the second took its place;
    // a plain overwrite would leave 2 open.
    ASSERT_EQ(rig.link.OpenHidDevice({"hid:second", 0x0483, 0x5711}), LinkStatus::Ok);
    EXPECT_EQ(rig.adapter.openHandleCount(), 1);
    EXPECT_EQ(rig.link.QueryStatus(), LinkStatus::Ok);
}

TEST(FindDevice, LibraryMissingFailsWithoutEnumeratingOnEveryCall) {
    AdapterEmulator adapter;
    SteppingLinkClock clock;
    Uusb link(adapter, clock);
    adapter.setLibraryMissing(true);
    ASSERT_EQ(link.LoadHidLibrary(), LinkStatus::LinkFailure);
    adapter.clearLog();
    // Repeated calls must fail in the same way, and the empty log afterwards shows that none of
    // them reached the enumeration.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(link.FindDevice(), LinkStatus::LinkFailure);
        EXPECT_EQ(link.lastStatus(), LinkStatus::LinkFailure);
    }
    EXPECT_TRUE(adapter.log().empty());
    EXPECT_FALSE(link.hasDevice());
}

TEST(FindDevice, IncompleteLibraryStillDiscoversAndTransfers) {
    AdapterEmulator adapter;
    SteppingLinkClock clock;
    Uusb link(adapter, clock);
    // Loading reports a failure, but the calls needed for the search and for reading are there. A
    // caller may therefore go on after LinkFailure from the load, and FindDevice() decides whether
    // an adapter can be used.
    adapter.setEntryPointMissing(true);
    ASSERT_EQ(link.LoadHidLibrary(), LinkStatus::LinkFailure);
    EXPECT_EQ(link.FindDevice(), LinkStatus::Ok);
    // Ten blocks of 256 bytes come to 2560, so the buffer has room to spare.
    std::vector<std::uint8_t> target(6400);
    EXPECT_EQ(link.ReadBlocks(2000, 10, target.data()), LinkStatus::Ok);
}

TEST(FindDevice, UnpluggedAdapterIsFoundAgainAfterItReturns) {
    Unopened rig;
    ASSERT_EQ(rig.link.FindDevice(), LinkStatus::Ok);
    rig.adapter.unplug();
    // The link still holds its handle, now a dead one, so the answer is LinkFailure and not
    // NoDevice.
    EXPECT_EQ(rig.link.QueryStatus(), LinkStatus::LinkFailure);
    // The emulator counts a dead handle as open until it is closed. The final count of 1 holds
    // only if this handle is gone before the new one is opened.
    rig.link.CloseDevice();
    EXPECT_EQ(rig.link.FindDevice(), LinkStatus::LinkFailure);
    rig.adapter.plugIn();
    EXPECT_EQ(rig.link.FindDevice(), LinkStatus::Ok);
    EXPECT_EQ(rig.link.QueryStatus(), LinkStatus::Ok);
    EXPECT_EQ(rig.adapter.openHandleCount(), 1);
}

TEST(CloseDevice, ClosesAndForgetsTheHandleOnce) {
    Unopened rig;
    ASSERT_EQ(rig.link.FindDevice(), LinkStatus::Ok);
    rig.link.CloseDevice();
    // The second call finds no handle and must not reach the adapter: the log below has a single
    // Close.
    rig.link.CloseDevice();
    EXPECT_FALSE(rig.link.hasDevice());
    EXPECT_EQ(rig.adapter.openHandleCount(), 0);
    EXPECT_EQ(describe(rig.adapter.log()),
              (std::vector<std::string>{"Enumerate", std::string("Open ") + kAdapter,
                                        std::string("Close ") + kAdapter}));
    EXPECT_EQ(rig.link.QueryStatus(), LinkStatus::NoDevice);
}

}  // namespace
}  // namespace zmu::test
