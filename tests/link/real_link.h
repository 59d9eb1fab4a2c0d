// SPDX-License-Identifier: GPL-3.0-or-later
// The device link on the platform's real HID backend, with a clock that never waits.
#pragma once

#include <memory>
#include <utility>

#include "link/Uusb.h"
#include "tests/support/stepping_link_clock.h"

namespace zmu::test {

struct RealLink {
    explicit RealLink(std::unique_ptr<HidBackend> b) : backend(std::move(b)) {}
    std::unique_ptr<HidBackend> backend;
    SteppingLinkClock clock;
    Uusb link{*backend, clock};
};

}  // namespace zmu::test
