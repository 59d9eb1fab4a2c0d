// SPDX-License-Identifier: GPL-3.0-or-later
// A link clock for tests: no real waiting. Each reading moves time on by step, so that a loop
// bounded in time always ends, and each pause is recorded and moves time on by its length.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "link/clock.h"

namespace zmu::test {

class SteppingLinkClock final : public LinkClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        current += step;
        return current;
    }
    void pause(std::chrono::milliseconds duration) override {
        pauses.push_back(duration);
        current += duration;
        if (onPause) {
            onPause();
        }
    }
    void advance(std::chrono::milliseconds by) { current += by; }

    std::chrono::steady_clock::time_point current{};
    std::chrono::milliseconds step{1};
    // Every pause asked for, in order.
    std::vector<std::chrono::milliseconds> pauses;
    // Called after each pause is recorded, for tests that follow the order of events.
    std::function<void()> onPause;
};

}  // namespace zmu::test
