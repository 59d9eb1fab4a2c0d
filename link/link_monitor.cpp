// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/link_monitor.h"

namespace zmu {

LinkTick LinkMonitor::tick(Uusb& link) {
    LinkTick result;
    result.status = link.QueryStatus();
    switch (result.status) {
        case LinkStatus::Ok:
            result.state = LinkState::CassetteReady;
            // The names are read on entry into the ready state only.
            result.cassetteBecameReady = tag_ != LinkStatus::Ok;
            break;
        case LinkStatus::NoCassette:
            result.state = LinkState::NoCassette;
            break;
        case LinkStatus::LinkFailure:
            // Dropping the handle makes the next tick search again.
            link.CloseDevice();
            result.state = LinkState::LinkLost;
            break;
        case LinkStatus::NoDevice:
        default:
            // The next tick's status request shows whether an adapter was opened.
            link.FindDevice();
            result.state = LinkState::NoAdapter;
            break;
    }
    tag_ = result.status;
    return result;
}

}  // namespace zmu
