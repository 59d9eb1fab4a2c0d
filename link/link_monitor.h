// SPDX-License-Identifier: GPL-3.0-or-later
// The link monitor: one tick every 500 ms watches the adapter and the cassette.
#pragma once

#include "link/Uusb.h"

namespace zmu {

// What a tick found.
enum class LinkState {
    NoAdapter,      // no adapter open: the tick searched for one
    NoCassette,     // the adapter answers, no cassette in it
    CassetteReady,  // adapter and cassette answer
    LinkLost,       // an exchange failed: the handle was dropped, the next tick searches again
};

struct LinkTick {
    LinkStatus status = LinkStatus::Ok;
    LinkState state = LinkState::NoAdapter;
    // The status has just changed into Ok: the zone names are to be read again.
    bool cassetteBecameReady = false;
};

class LinkMonitor {
  public:
    // One tick: status request, discovery on NoDevice, handle dropped on LinkFailure.
    LinkTick tick(Uusb& link);
    // The status the previous tick received (Ok at start).
    LinkStatus tag() const { return tag_; }
    // Makes the next tick that finds the cassette ready count as a change into the ready state.
    void forgetState() { tag_ = LinkStatus::NoDevice; }

  private:
    // The tick's work: its status, with the state and the change into ready set in result.
    LinkStatus tickOnce(Uusb& link, LinkTick& result);

    LinkStatus tag_ = LinkStatus::Ok;
};

}  // namespace zmu
