// SPDX-License-Identifier: GPL-3.0-or-later
// One program at a time on the adapter, and only while it uses it: the lock is held for a use
// (a tick, a command, a whole zmutool command) and let go when the use ends, however it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "link/Uusb.h"
#include "link/adapter_emulator.h"
#include "session/adapter_locking_backend.h"
#include "session/cassette_controller.h"
#include "session/demo_cassette.h"
#include "tests/session/scripted_zone_write.h"
#include "tests/session/session_rig.h"
#include "tests/support/case_name.h"

namespace zmu::test {
namespace {

// Whether another program could take the adapter now; a lock taken is let go at once.
bool adapterFree() {
    // The lock lives in a temporary that ends with the return statement. A probe that succeeds is
    // itself a use by another program, so a backend would report usedElsewhere at its next use.
    std::string whyNot;
    return AdapterLock::take("zmutool device save", whyNot).has_value();
}

// Each test has a lock folder of its own.
class LockFolder {
  public:
    // The lock file's path follows this variable, so the folder has to exist before the first lock
    // is taken. Tests then do not meet each other's lock or that of a running program.
    LockFolder() {
#ifdef _WIN32
        EXPECT_EQ(::_putenv_s("XDG_RUNTIME_DIR", dir_.file("").c_str()), 0);
#else
        // The last argument replaces a value already set, as one is after an earlier test in the
        // same process.
        EXPECT_EQ(::setenv("XDG_RUNTIME_DIR", dir_.file("").c_str(), 1), 0);
#endif
    }
    std::string file(const std::string& name) const {
        return dir_.file(name);
    }

  private:
    TempFolder dir_;
};

// The window's controller on the emulator behind the lock, the cassette found and its names read.
struct LockedControllerRig {
    // Two ticks are needed: the first finds the adapter, the second reports the cassette ready.
    // Reading the catalog makes the names known. Clearing the log last means a test counts only
    // its own exchanges.
    LockedControllerRig() {
        adapter.plugIn();
        // This goes to the emulator directly and not through the backend, so it needs no use.
        formatCassette(adapter);
        adapter.insertCassette();
        controller.session().LoadHidLibrary();
        controller.tick();  // finds the adapter
        const LinkTick ready = controller.tick();
        EXPECT_TRUE(ready.cassetteBecameReady);
        EXPECT_EQ(controller.readCatalog(text).status, LinkStatus::Ok);
        adapter.clearLog();
    }

    // Members are built in this order: the folder sets the lock's place before the backend exists,
    // and the controller comes after the backend and clock it refers to.
    LockFolder folder;
    AdapterLockingBackend backend{std::make_unique<AdapterEmulator>(), "zmu"};
    // The cast holds because the line above put an AdapterEmulator into the backend.
    AdapterEmulator& adapter = static_cast<AdapterEmulator&>(backend.inner());
    SteppingLinkClock clock;
    CassetteController controller{backend, clock};
    TextAreaModel text;
};

// The uses count 1, 2, 1, 0, and only the step to 0 frees the lock.
TEST(AdapterLockingBackend, UsesNestAndTheLastToEndLetsTheAdapterGo) {
    const LockFolder folder;
    AdapterLockingBackend backend(std::make_unique<AdapterEmulator>(), "zmu");
    EXPECT_TRUE(adapterFree());
    ASSERT_TRUE(backend.beginUse());
    EXPECT_EQ(AdapterLock::lockPath(), folder.file(".zmu-adapter.lock"));
    std::string whyNot;
    // A second take is refused within one process too, which lets these tests play two programs
    // without starting one.
    EXPECT_FALSE(AdapterLock::take("zmutool device save", whyNot));
    // A find result of 0 means the text starts with these words; the process number after them
    // varies and is not compared.
    EXPECT_EQ(whyNot.find("is in use by zmu (process "), 0U) << whyNot;
    EXPECT_NE(whyNot.find("; close it there first"), std::string::npos) << whyNot;

    ASSERT_TRUE(backend.beginUse());
    backend.endUse();
    EXPECT_FALSE(adapterFree());
    backend.endUse();
    EXPECT_TRUE(adapterFree());
}

TEST(AdapterLockingBackend, ASecondProgramIsToldWhoHasTheAdapterAndGetsItOnceFree) {
    const LockFolder folder;
    AdapterLockingBackend window(std::make_unique<AdapterEmulator>(), "zmu");
    AdapterLockingBackend tool(std::make_unique<AdapterEmulator>(), "zmutool device save");
    ASSERT_TRUE(tool.beginUse());
    // A refused beginUse starts no use, so no endUse belongs to it.
    EXPECT_FALSE(window.beginUse());
    EXPECT_EQ(window.refusal().find("is in use by zmutool device save (process "), 0U)
        << window.refusal();
    EXPECT_FALSE(window.inUse());

    tool.endUse();
    ASSERT_TRUE(window.beginUse());
    // A use that succeeds clears the refusal of the one before.
    EXPECT_EQ(window.refusal(), "");
    window.endUse();
}

// The uses run window, window, tool, window, window, and only the fourth reports true. The tool's
// first reports false although the window came before it, because a backend's first use has
// nothing to compare with.
TEST(AdapterLockingBackend, TellsWhenAnotherProgramUsedTheAdapterSinceItsOwnLastUse) {
    const LockFolder folder;
    AdapterLockingBackend window(std::make_unique<AdapterEmulator>(), "zmu");
    AdapterLockingBackend tool(std::make_unique<AdapterEmulator>(), "zmutool device write");
    const auto use = [](AdapterLockingBackend& backend) {
        EXPECT_TRUE(backend.beginUse());
        // Asked inside the use, while no other program can take the lock.
        const bool elsewhere = backend.usedElsewhere();
        backend.endUse();
        return elsewhere;
    };
    EXPECT_FALSE(use(window));  // nothing known yet
    EXPECT_FALSE(use(window));
    EXPECT_FALSE(use(tool));
    EXPECT_TRUE(use(window));
    EXPECT_FALSE(use(window));
    {
        std::string whyNot;
        // Taking the bare lock is enough to count as a use; no exchange with the adapter is
        // needed.
        EXPECT_TRUE(AdapterLock::take("zmutool device save", whyNot)) << whyNot;
    }
    EXPECT_TRUE(use(window));
}

TEST(AdapterLockingBackend, WithPatienceAUseWaitsForAnotherToEnd) {
    const LockFolder folder;
    AdapterLockingBackend window(std::make_unique<AdapterEmulator>(), "zmu");
    AdapterLockingBackend tool(std::make_unique<AdapterEmulator>(), "zmutool device save");
    ASSERT_TRUE(window.beginUse());
    // Without a waiting time the refusal comes at once.
    EXPECT_FALSE(tool.beginUse());
    // The window's tick ends a moment later; the tool waits for it, a minute at most.
    std::thread tick([&window] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window.endUse();
    });
    // This has to stay an EXPECT: an ASSERT would return with the thread still joinable, and
    // destroying such a thread ends the whole test program.
    EXPECT_TRUE(tool.beginUse(std::chrono::minutes(1))) << tool.refusal();
    tick.join();
    EXPECT_EQ(tool.refusal(), "");
    tool.endUse();
}

TEST(AdapterLockingBackend, NothingReachesTheAdapterOutsideAUse) {
    const LockFolder folder;
    AdapterLockingBackend backend(std::make_unique<AdapterEmulator>(), "zmu");
    auto& adapter = static_cast<AdapterEmulator&>(backend.inner());
    adapter.plugIn();
    adapter.insertCassette();
    SteadyLinkClock clock;
    Uusb link(backend, clock);
    link.LoadHidLibrary();
    // Outside a use even the search fails, and the handle count shows that no device was opened.
    EXPECT_EQ(link.FindDevice(), LinkStatus::LinkFailure);
    EXPECT_EQ(adapter.openHandleCount(), 0);

    ASSERT_TRUE(backend.beginUse());
    ASSERT_EQ(link.FindDevice(), LinkStatus::Ok);
    EXPECT_EQ(link.QueryStatus(), LinkStatus::Ok);
    backend.endUse();
    // The device stays open between uses, but no report passes.
    adapter.clearLog();
    // The link failure comes from the backend, not from a lost device: the emulator counts no
    // exchange.
    EXPECT_EQ(link.QueryStatus(), LinkStatus::LinkFailure);
    EXPECT_EQ(adapter.exchangeCount(), 0);
}

// --- The controller: a tick and each command are one use -----------------------------------------

struct HookFault : std::runtime_error {
    // A type of its own, so that the test catches the fault it planted and another exception still
    // fails it.
    HookFault() : std::runtime_error("the adapter's exchange failed in the test") {}
};

struct UseCase {
    std::string name;
    // Arms the emulator for the fault of the case; empty for none.
    std::function<void(AdapterEmulator&)> arm;
    // Runs the tick or command under test.
    std::function<void(CassetteController&, TextAreaModel&)> run;
    // The exchange whose failure throws out of the command (1 = the first); 0 for none.
    int throwAt = 0;
};

// GoogleTest finds this overload by the parameter's type and prints the name instead of the raw
// bytes.
void PrintTo(const UseCase& use, std::ostream* out) {
    *out << use.name;
}

class ControllerUse : public ::testing::TestWithParam<UseCase> {};

// The hook runs inside each exchange and probes the lock from there, so an exchange outside a use
// is caught when it happens. After the command, ended normally or by the fault, the lock has to be
// free again.
TEST_P(ControllerUse, HoldsTheAdapterWhileItRunsAndLetsItGoAtItsEnd) {
    const UseCase& use = GetParam();
    LockedControllerRig rig;
    int exchanges = 0;
    int exchangesUnlocked = 0;
    rig.adapter.setExchangeHook([&](int exchange) {
        ++exchanges;
        exchangesUnlocked += adapterFree() ? 1 : 0;
        // Exchanges count from 1, so a throwAt of 0 matches none.
        if (exchange == use.throwAt) {
            throw HookFault();
        }
    });
    // Calling an empty std::function throws, so cases without a fault are skipped here.
    if (use.arm) {
        use.arm(rig.adapter);
    }
    bool threw = false;
    try {
        use.run(rig.controller, rig.text);
    } catch (const HookFault&) {
        threw = true;
    }
    // This also fails when a command ends before it reaches the exchange meant to throw.
    EXPECT_EQ(threw, use.throwAt != 0);
    // Without a single exchange the check for unlocked ones would pass and prove nothing.
    EXPECT_GT(exchanges, 0);
    EXPECT_EQ(exchangesUnlocked, 0) << "an exchange ran without the adapter lock";
    EXPECT_TRUE(adapterFree()) << "the adapter lock outlived the " << use.name;
    EXPECT_FALSE(rig.backend.inUse());
}

void tick(CassetteController& controller, TextAreaModel&) {
    controller.tick();
}
void readZone(CassetteController& controller, TextAreaModel& text) {
    controller.readZone(DecodeView::AllFrames, text);
}
void writeZone(CassetteController& controller, TextAreaModel& text) {
    ScriptedSurface surface;
    writeZoneAnswering(controller, samplePrograms().front().lines, surface, text);
}
void format(CassetteController& controller, TextAreaModel& text) {
    controller.formatCassette(text);
}

// Most faults strike some exchanges in, when the use is well under way: a throwAt of 7 lets six
// exchanges of the zone read pass and throws from the seventh.
INSTANTIATE_TEST_SUITE_P(
    TicksAndCommands, ControllerUse,
    ::testing::Values(
        UseCase{"tick", {}, tick},
        UseCase{"tickWithNoCassette", [](AdapterEmulator& a) { a.removeCassette(); }, tick},
        UseCase{"tickThatLosesTheLink", [](AdapterEmulator& a) { a.unplugAtExchange(1); }, tick},
        UseCase{"tickThatThrows", {}, tick, 2}, UseCase{"zoneRead", {}, readZone},
        UseCase{"zoneReadWhoseCassetteLeaves",
                [](AdapterEmulator& a) { a.removeCassetteAtExchange(5); }, readZone},
        UseCase{"zoneReadThatThrows", {}, readZone, 7}, UseCase{"zoneWrite", {}, writeZone},
        UseCase{"zoneWriteThatThrows", {}, writeZone, 20},
        UseCase{"formatThatLosesTheLink", [](AdapterEmulator& a) { a.unplugAtExchange(40); },
                format},
        UseCase{"formatThatThrows", {}, format, 40}),
    CaseName());

TEST(ControllerUse,
     WhileAnotherProgramHasTheAdapterNothingReachesItAndTheCassetteIsFoundAnewAfter) {
    LockedControllerRig rig;
    ASSERT_TRUE(rig.controller.namesKnown());
    std::string whyNot;
    std::optional<AdapterLock> other = AdapterLock::take("zmutool device save", whyNot);
    ASSERT_TRUE(other) << whyNot;

    // The refused tick reports NoAdapter although the emulator is still plugged in; the refusal
    // text tells the two apart.
    const LinkTick skipped = rig.controller.tick();
    EXPECT_EQ(skipped.state, LinkState::NoAdapter);
    EXPECT_EQ(rig.backend.refusal().find("is in use by zmutool device save (process "), 0U)
        << rig.backend.refusal();
    // The other program may change the cassette: a catalog write must read the names first.
    EXPECT_FALSE(rig.controller.namesKnown());
    // Commands are refused in the same way, with a status and not an exception, and the exchange
    // count below stays 0.
    EXPECT_EQ(rig.controller.readZone(DecodeView::AllFrames, rig.text), LinkStatus::NoDevice);
    ScriptedSurface surface;
    EXPECT_EQ(writeZoneAnswering(rig.controller, samplePrograms().front().lines, surface, rig.text)
                  .status,
              LinkStatus::NoDevice);
    EXPECT_EQ(rig.adapter.exchangeCount(), 0);

    other.reset();
    // As at the start, finding takes two ticks: this one still reports NoAdapter, the next has the
    // cassette ready.
    EXPECT_EQ(rig.controller.tick().state, LinkState::NoAdapter);  // found again
    const LinkTick found = rig.controller.tick();
    EXPECT_EQ(found.state, LinkState::CassetteReady);
    EXPECT_TRUE(found.cassetteBecameReady);
    EXPECT_EQ(rig.backend.refusal(), "");
    EXPECT_TRUE(adapterFree());
}

// Here no tick is refused, since the other program is gone before the next one. The controller
// still has to notice the use in between, and one tick is enough to report the cassette as newly
// ready.
TEST(ControllerUse, AnotherProgramsUseBetweenTwoTicksHasTheCassetteFoundAnew) {
    LockedControllerRig rig;
    EXPECT_FALSE(rig.controller.tick().cassetteBecameReady);
    EXPECT_TRUE(rig.controller.namesKnown());
    {
        std::string whyNot;
        // The lock is held in a variable until the block ends, so it is free again before the tick
        // below.
        const std::optional<AdapterLock> other = AdapterLock::take("zmutool device write", whyNot);
        ASSERT_TRUE(other) << whyNot;
    }
    const LinkTick afterOther = rig.controller.tick();
    EXPECT_EQ(afterOther.state, LinkState::CassetteReady);
    EXPECT_TRUE(afterOther.cassetteBecameReady);
    EXPECT_FALSE(rig.controller.namesKnown());
    // Reading the catalog makes the names known again, and the next tick shows that the other
    // program's use is reported once only.
    ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    EXPECT_FALSE(rig.controller.tick().cassetteBecameReady);
    EXPECT_TRUE(rig.controller.namesKnown());
}

// The outer use makes each command's own use a nested one, so the end of a command leaves the lock
// held until the outer endUse.
TEST(ControllerUse, AUseAroundSeveralCommandsKeepsTheAdapterBetweenThem) {
    // zmutool's device commands: no other program comes in between their steps.
    LockedControllerRig rig;
    ASSERT_TRUE(rig.backend.beginUse());
    EXPECT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    EXPECT_FALSE(adapterFree());
    EXPECT_EQ(rig.controller.readZone(DecodeView::AllFrames, rig.text), LinkStatus::Ok);
    EXPECT_FALSE(adapterFree());
    rig.backend.endUse();
    EXPECT_TRUE(adapterFree());
}

}  // namespace
}  // namespace zmu::test
