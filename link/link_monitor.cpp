// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/link_monitor.h"

namespace zmu {

namespace {

// The ticks' exchanges go to the log's monitor ring for as long as the tick runs.
class Monitoring {
  public:
    explicit Monitoring(Uusb& link) : link_(link) { link_.setMonitoring(true); }
    ~Monitoring() { link_.setMonitoring(false); }
    Monitoring(const Monitoring&) = delete;
    Monitoring& operator=(const Monitoring&) = delete;

  private:
    Uusb& link_;
};

}  // namespace

LinkTick LinkMonitor::tick(Uusb& link) {
    LinkTick result;
    {
        const Monitoring monitoring(link);
        result.status = tickOnce(link, result);
    }
    if (result.status != tag_) {
        // A change of state stays in the log beside the commands, with its reason.
        std::string text = "link monitor: status " + std::to_string(statusCode(tag_)) + " -> " +
                           std::to_string(statusCode(result.status));
        if (!link.lastReason().empty()) {
            text += ": " + link.lastReason().text();
        }
        link.note(text, statusCode(result.status));
    }
    tag_ = result.status;
    return result;
}

LinkStatus LinkMonitor::tickOnce(Uusb& link, LinkTick& result) {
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
    return result.status;
}

}  // namespace zmu
