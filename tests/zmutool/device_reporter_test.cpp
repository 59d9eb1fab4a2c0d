// SPDX-License-Identifier: GPL-3.0-or-later
// The device commands' progress: a bar with blocks done and time left, drawn only when asked.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/zmutool/device_reporter.h"

namespace {

using zmu::tool::DeviceReporter;
using namespace std::chrono_literals;

TEST(DeviceReporter, DrawsBlocksDoneAndTimeLeftOverItselfAndEndsItsLine) {
    std::ostringstream bar;
    auto now = std::chrono::steady_clock::time_point{};
    {
        DeviceReporter reporter(&bar, [&] { return now; });
        reporter.progress(0, 1290);
        now += 10s;
        reporter.progress(645, 1290);  // half done in 10 s: 10 s left
        now += 1s;
        reporter.progress(1290, 1290);
    }
    EXPECT_EQ(bar.str(),
              "\r[..............................] 0/1290 blocks"
              "\r[###############...............] 645/1290 blocks, 0:10 left"
              "\r[##############################] 1290/1290 blocks          \n");
}

TEST(DeviceReporter, KeepsTheLinesAndDrawsNothingWithoutABar) {
    DeviceReporter reporter(nullptr);
    reporter.appendLines({"Save all ZMU to File", "1"});
    reporter.progress(16, 1290);
    reporter.clearText();
    reporter.appendLine("%0");
    EXPECT_EQ(reporter.lines(), std::vector<std::string>{"%0"});
    EXPECT_EQ(reporter.blocksDone(), 16);
}

TEST(DeviceReporter, ANewStepStartsItsClockAgain) {
    std::ostringstream bar;
    auto now = std::chrono::steady_clock::time_point{};
    DeviceReporter reporter(&bar, [&] { return now; });
    reporter.progress(0, 10);  // the catalog read before a save
    now += 100s;
    reporter.progress(10, 10);
    reporter.progress(0, 1290);
    now += 2s;
    reporter.progress(129, 1290);  // a tenth in 2 s: 18 s left, not the catalog's 100 s counted
    EXPECT_NE(bar.str().find("129/1290 blocks, 0:18 left"), std::string::npos) << bar.str();
}

}  // namespace
