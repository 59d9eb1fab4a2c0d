#include "link/link_monitor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/link/link_rig.h"

namespace zmu::testing {
namespace {

const char* name(IndicatorColour colour) {
    switch (colour) {
        case IndicatorColour::Panel:
            return "panel";
        case IndicatorColour::Red:
            return "red";
        case IndicatorColour::Green:
            return "green";
    }
    return "?";
}

// Keeps the indicators' colours and what the window was asked to do, in order.
class FakeView final : public LinkMonitorView {
  public:
    void setUsbIndicator(IndicatorColour colour) override {
        usb = colour;
        calls.push_back(std::string("usb ") + name(colour));
    }
    void setZmuIndicator(IndicatorColour colour) override {
        zmu = colour;
        calls.push_back(std::string("zmu ") + name(colour));
    }
    void cassetteBecameReady() override {
        ++readyCount;
        calls.push_back("ready");
        if (onReady) {
            onReady();
        }
    }

    IndicatorColour usb = IndicatorColour::Panel;
    IndicatorColour zmu = IndicatorColour::Panel;
    int readyCount = 0;
    std::vector<std::string> calls;
    std::function<void()> onReady;
};

// The program as it starts: library bound, no adapter opened yet.
struct MonitorRig {
    MonitorRig() {
        link.LoadHidLibrary();
        adapter.clearLog();
    }
    AdapterEmulator adapter;
    NullTransferObserver observer;
    SteppingClock clock;
    Uusb link{adapter, observer, clock};
    LinkMonitor monitor;
    FakeView view;

    int enumerations() const {
        const auto& log = adapter.log();
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [](const auto& e) { return e.kind == Kind::Enumerate; }));
    }
};

struct Step {
    const char* what;
    std::function<void(AdapterEmulator&)> act;  // done to the world before the tick
    int status;
    IndicatorColour usb;
    IndicatorColour zmu;
    int readyCount;   // catalog reads so far
    bool handleOpen;  // after the tick
    bool searched;    // the tick ran discovery
};

constexpr auto kRed = IndicatorColour::Red;
constexpr auto kGreen = IndicatorColour::Green;

TEST(LinkMonitor, FollowsTheAdapterAndTheCassetteThroughTheirStates) {
    auto nothing = [](AdapterEmulator&) {};
    const std::vector<Step> steps{
        {"first tick: no handle yet", nothing, 95, kRed, kRed, 0, true, true},
        {"second tick: ready, catalog read", nothing, 0, kGreen, kGreen, 1, true, false},
        {"staying ready reads nothing", nothing, 0, kGreen, kGreen, 1, true, false},
        {"cassette pulled", [](AdapterEmulator& a) { a.removeCassette(); }, 240, kGreen, kRed, 1,
         true, false},
        {"still no cassette", nothing, 240, kGreen, kRed, 1, true, false},
        {"cassette back: read again", [](AdapterEmulator& a) { a.insertCassette(); }, 0, kGreen,
         kGreen, 2, true, false},
        {"adapter unplugged: handle dropped", [](AdapterEmulator& a) { a.unplug(); }, 255, kRed,
         kRed, 2, false, false},
        {"no adapter: search", nothing, 95, kRed, kRed, 2, false, true},
        {"no adapter: search again", nothing, 95, kRed, kRed, 2, false, true},
        {"adapter back: found", [](AdapterEmulator& a) { a.plugIn(); }, 95, kRed, kRed, 2, true,
         true},
        {"ready again: catalog read", nothing, 0, kGreen, kGreen, 3, true, false},
    };
    MonitorRig rig;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(rig.adapter);
        const int searchesBefore = rig.enumerations();
        rig.monitor.tick(rig.link, rig.view);
        EXPECT_EQ(rig.monitor.tag(), step.status);
        // Discovery leaves its own result in the last status.
        const int lastStatus =
            step.searched ? (step.handleOpen ? kStatusOk : kStatusLinkFailure) : step.status;
        EXPECT_EQ(rig.link.lastStatus(), lastStatus);
        EXPECT_EQ(rig.view.usb, step.usb);
        EXPECT_EQ(rig.view.zmu, step.zmu);
        EXPECT_EQ(rig.view.readyCount, step.readyCount);
        EXPECT_EQ(rig.link.hasDevice(), step.handleOpen);
        EXPECT_EQ(rig.adapter.openHandleCount(), step.handleOpen ? 1 : 0);
        EXPECT_EQ(rig.enumerations() - searchesBefore, step.searched ? 1 : 0);
    }
}

TEST(LinkMonitor, PaintsBothRedFirstThenTheOutcome) {
    struct Case {
        const char* name;
        std::function<void(MonitorRig&)> arrange;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {"NoDevice", [](MonitorRig&) {}, {"zmu red", "usb red"}},
        {"BecomingReady",
         [](MonitorRig& r) {
             r.adapter.removeCassette();
             r.link.FindDevice();
             r.monitor.tick(r.link, r.view);
             r.view.calls.clear();
             r.adapter.insertCassette();
         },
         {"zmu red", "usb red", "ready", "usb green", "zmu green"}},
        {"StayingReady",
         [](MonitorRig& r) {
             // The previous tick's status starts at 0, so a first tick that finds the cassette
             // ready reads nothing; in the program the first tick always finds no handle.
             r.link.FindDevice();
         },
         {"zmu red", "usb red", "usb green", "zmu green"}},
        {"NoCassette",
         [](MonitorRig& r) {
             r.link.FindDevice();
             r.adapter.removeCassette();
         },
         {"zmu red", "usb red", "usb green"}},
        {"LinkFailure",
         [](MonitorRig& r) {
             r.link.FindDevice();
             r.adapter.failSendNumber(1);
         },
         {"zmu red", "usb red"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorRig rig;
        c.arrange(rig);
        rig.monitor.tick(rig.link, rig.view);
        EXPECT_EQ(rig.view.calls, c.calls);
    }
}

TEST(LinkMonitor, ReadyTickCanReadTheCatalogThroughTheLink) {
    MonitorRig rig;
    const std::vector<std::uint8_t> catalog = patternBytes(10, 8);
    rig.adapter.writeBytes(2000, catalog);
    std::vector<std::uint8_t> buffer(8192);
    int readStatus = -1;
    rig.view.onReady = [&] { readStatus = rig.link.ReadBlocks(2000, 10, buffer.data()); };

    rig.monitor.tick(rig.link, rig.view);
    rig.monitor.tick(rig.link, rig.view);
    EXPECT_EQ(readStatus, kStatusOk);
    EXPECT_TRUE(std::equal(catalog.begin(), catalog.end(), buffer.begin()));
    EXPECT_EQ(rig.view.usb, kGreen);
    EXPECT_EQ(rig.view.zmu, kGreen);
}

TEST(LinkMonitor, ComingBackFromAWriteErrorDoesNotRereadWhileTheStatusStaysReady) {
    MonitorRig rig;
    rig.monitor.tick(rig.link, rig.view);
    rig.monitor.tick(rig.link, rig.view);
    ASSERT_EQ(rig.view.readyCount, 1);
    rig.adapter.failWriteAtBlock(5);
    const std::vector<std::uint8_t> block = patternBytes(1);
    ASSERT_EQ(rig.link.WriteBlocks(5, 1, block.data()), kStatusWriteError);
    // The status request after a failed commit still reads present: the tick sees 0.
    rig.monitor.tick(rig.link, rig.view);
    EXPECT_EQ(rig.monitor.tag(), kStatusOk);
    EXPECT_EQ(rig.view.readyCount, 1);
    EXPECT_TRUE(rig.link.hasDevice());
}

TEST(LinkErrorReport, MessageAndHandlingForEachStatus) {
    struct Case {
        int status;
        std::string message;
        bool attention;
        bool dropsHandle;
    };
    for (const Case& c :
         {Case{95, "NO LINK with USB ", true, true}, Case{255, "NO LINK with USB ", true, true},
          Case{240, " NO ZMU ", true, false}, Case{244, "WRITE ERROR", true, false},
          Case{0, "  ??????????  ", false, false}, Case{1, "  ??????????  ", false, false},
          Case{-1, "  ??????????  ", false, false}}) {
        SCOPED_TRACE(c.status);
        const LinkErrorReport report = linkErrorReport(c.status);
        EXPECT_EQ(std::string(report.message), c.message);
        EXPECT_EQ(report.attention, c.attention);
        EXPECT_EQ(report.dropsHandle, c.dropsHandle);
    }
}

}  // namespace
}  // namespace zmu::testing
