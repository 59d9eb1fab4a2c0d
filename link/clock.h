// The link's clock, so that tests can drive the write poll's time bound.
#pragma once

#include <chrono>

namespace zmu {

class LinkClock {
  public:
    virtual ~LinkClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
};

class SteadyLinkClock final : public LinkClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }
};

}  // namespace zmu
