// SPDX-License-Identifier: GPL-3.0-or-later
// The link's clock: the write poll's time bound and the pause after every transfer, behind a seam
// so that tests run without real waiting.
#pragma once

#include <chrono>
#include <thread>

namespace zmu {

class LinkClock {
  public:
    virtual ~LinkClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

class SteadyLinkClock final : public LinkClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }
    void pause(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

}  // namespace zmu
