// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/link_monitor.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "tests/link/link_rig.h"

namespace zmu {

// Readable states in failed expectations.
std::ostream& operator<<(std::ostream& out, LinkState state) {
    switch (state) {
        case LinkState::NoAdapter:
            return out << "NoAdapter";
        case LinkState::NoCassette:
            return out << "NoCassette";
        case LinkState::CassetteReady:
            return out << "CassetteReady";
        case LinkState::LinkLost:
            return out << "LinkLost";
    }
    return out << "LinkState(" << static_cast<int>(state) << ")";
}

namespace test {
namespace {

// The program as it starts: library bound, no adapter opened yet.
struct MonitorRig {
    MonitorRig() {
        link.LoadHidLibrary();
        adapter.clearLog();
    }
    int enumerations() const { return countEntries(adapter.log(), LogKind::Enumerate); }

    AdapterEmulator adapter;
    SteppingLinkClock clock;
    Uusb link{adapter, clock};
    LinkMonitor monitor;
};

struct Step {
    const char* what;
    std::function<void(AdapterEmulator&)> act;  // done to the world before the tick
    LinkStatus status;
    LinkState state;
    bool becameReady;
    bool handleOpen;  // after the tick
    bool searched;    // the tick ran discovery
};

TEST(LinkMonitor, FollowsTheAdapterAndTheCassetteThroughTheirStates) {
    using enum LinkState;
    auto nothing = [](AdapterEmulator&) {};
    const std::vector<Step> steps{
        {"first tick: no handle yet", nothing, LinkStatus::NoDevice, NoAdapter, false, true, true},
        {"second tick: ready, names read", nothing, LinkStatus::Ok, CassetteReady, true, true,
         false},
        {"staying ready reads nothing", nothing, LinkStatus::Ok, CassetteReady, false, true, false},
        {"cassette pulled", [](AdapterEmulator& a) { a.removeCassette(); }, LinkStatus::NoCassette,
         NoCassette, false, true, false},
        {"still no cassette", nothing, LinkStatus::NoCassette, NoCassette, false, true, false},
        {"cassette back: names read again", [](AdapterEmulator& a) { a.insertCassette(); },
         LinkStatus::Ok, CassetteReady, true, true, false},
        {"adapter unplugged: handle dropped", [](AdapterEmulator& a) { a.unplug(); },
         LinkStatus::LinkFailure, LinkLost, false, false, false},
        {"no adapter: search", nothing, LinkStatus::NoDevice, NoAdapter, false, false, true},
        {"no adapter: search again", nothing, LinkStatus::NoDevice, NoAdapter, false, false, true},
        {"adapter back: found", [](AdapterEmulator& a) { a.plugIn(); }, LinkStatus::NoDevice,
         NoAdapter, false, true, true},
        {"ready again: names read", nothing, LinkStatus::Ok, CassetteReady, true, true, false},
        {"a failed exchange drops the handle", [](AdapterEmulator& a) { a.failReceiveNumber(1); },
         LinkStatus::LinkFailure, LinkLost, false, false, false},
        {"found again at once", nothing, LinkStatus::NoDevice, NoAdapter, false, true, true},
        {"ready after the lost link: names read", nothing, LinkStatus::Ok, CassetteReady, true,
         true, false},
    };
    MonitorRig rig;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(rig.adapter);
        const int searchesBefore = rig.enumerations();
        const LinkTick tick = rig.monitor.tick(rig.link);
        EXPECT_EQ(tick.status, step.status);
        EXPECT_EQ(tick.state, step.state);
        EXPECT_EQ(tick.cassetteBecameReady, step.becameReady);
        EXPECT_EQ(rig.monitor.tag(), step.status);
        // Discovery leaves its own result in the last status.
        const LinkStatus lastStatus =
            step.searched ? (step.handleOpen ? LinkStatus::Ok : LinkStatus::LinkFailure)
                          : step.status;
        EXPECT_EQ(rig.link.lastStatus(), lastStatus);
        EXPECT_EQ(rig.link.hasDevice(), step.handleOpen);
        EXPECT_EQ(rig.adapter.openHandleCount(), step.handleOpen ? 1 : 0);
        EXPECT_EQ(rig.enumerations() - searchesBefore, step.searched ? 1 : 0);
    }
}

// The previous status starts as Ok: a first tick that finds the cassette ready (the handle opened
// before the monitor ran) is no change. In the program the first tick finds no handle.
TEST(LinkMonitor, FirstTickOnAnOpenLinkIsNoChangeIntoReady) {
    MonitorRig rig;
    ASSERT_EQ(rig.link.FindDevice(), LinkStatus::Ok);
    const LinkTick tick = rig.monitor.tick(rig.link);
    EXPECT_EQ(tick.state, LinkState::CassetteReady);
    EXPECT_FALSE(tick.cassetteBecameReady);
}

TEST(LinkMonitor, ForgetStateMakesTheNextReadyTickAChangeIntoReady) {
    struct Case {
        const char* name;
        std::function<void(MonitorRig&)> between;  // after forgetState, before the ticks
        std::vector<bool> becameReady;             // of the ticks that follow
    };
    const std::vector<Case> cases{
        {"WhileReady", [](MonitorRig&) {}, {true, false, false}},
        // A transfer between forgetting and the tick changes nothing: the monitor keeps its own
        // state, not the link's last status.
        {"ReadMeanwhile",
         [](MonitorRig& r) {
             std::vector<std::uint8_t> target(6400);
             ASSERT_EQ(r.link.ReadBlocks(2000, 10, target.data()), LinkStatus::Ok);
         },
         {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorRig rig;
        rig.monitor.tick(rig.link);
        ASSERT_TRUE(rig.monitor.tick(rig.link).cassetteBecameReady);
        ASSERT_FALSE(rig.monitor.tick(rig.link).cassetteBecameReady);

        rig.monitor.forgetState();
        c.between(rig);
        std::vector<bool> becameReady;
        for (std::size_t i = 0; i < c.becameReady.size(); ++i) {
            const LinkTick tick = rig.monitor.tick(rig.link);
            EXPECT_EQ(tick.state, LinkState::CassetteReady);
            becameReady.push_back(tick.cassetteBecameReady);
        }
        EXPECT_EQ(becameReady, c.becameReady);
        // Forgetting is no reason to search again or to drop the handle.
        EXPECT_EQ(rig.adapter.openHandleCount(), 1);
        EXPECT_EQ(rig.enumerations(), 1);
    }
}

TEST(LinkMonitor, TransfersBetweenTicksDoNotCountAsChanges) {
    MonitorRig rig;
    rig.monitor.tick(rig.link);
    ASSERT_TRUE(rig.monitor.tick(rig.link).cassetteBecameReady);
    // A write error leaves the cassette present: the next tick is still ready, no change.
    rig.adapter.failWriteAtBlock(5);
    const std::vector<std::uint8_t> block = patternBlocks(1);
    ASSERT_EQ(rig.link.WriteBlocks(5, 1, block.data()), LinkStatus::WriteError);
    LinkTick tick = rig.monitor.tick(rig.link);
    EXPECT_EQ(tick.state, LinkState::CassetteReady);
    EXPECT_FALSE(tick.cassetteBecameReady);
    EXPECT_TRUE(rig.link.hasDevice());

    // A read that found the cassette pulled leaves the ticks to see it go and come back.
    rig.adapter.removeCassetteAtExchange(3 + 17);
    std::vector<std::uint8_t> target(6400);
    ASSERT_EQ(rig.link.ReadBlocks(0, 1, target.data()), LinkStatus::NoCassette);
    tick = rig.monitor.tick(rig.link);
    EXPECT_EQ(tick.state, LinkState::NoCassette);
    rig.adapter.insertCassette();
    tick = rig.monitor.tick(rig.link);
    EXPECT_EQ(tick.state, LinkState::CassetteReady);
    EXPECT_TRUE(tick.cassetteBecameReady);
}

}  // namespace
}  // namespace test
}  // namespace zmu
