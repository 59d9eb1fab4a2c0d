#include "link/link_monitor.h"

namespace zmu {

void LinkMonitor::tick(Uusb& link, LinkMonitorView& view) {
    const int status = link.QueryStatus();
    view.setZmuIndicator(IndicatorColour::Red);
    view.setUsbIndicator(IndicatorColour::Red);
    switch (status) {
        case kStatusOk:
            // The catalog is read on entry into the ready state only.
            if (status != tag_) {
                view.cassetteBecameReady();
            }
            view.setUsbIndicator(IndicatorColour::Green);
            view.setZmuIndicator(IndicatorColour::Green);
            break;
        case kStatusNoDevice:
            // The next tick's status request shows whether an adapter was opened.
            link.FindDevice();
            break;
        case kStatusNoCassette:
            view.setUsbIndicator(IndicatorColour::Green);
            break;
        case kStatusLinkFailure:
            // Dropping the handle makes the next tick search again.
            link.CloseDevice();
            break;
        default:
            break;
    }
    tag_ = status;
}

LinkErrorReport linkErrorReport(int status) {
    switch (status) {
        case kStatusNoDevice:
        case kStatusLinkFailure:
            return {"NO LINK with USB ", true, true};
        case kStatusNoCassette:
            return {" NO ZMU ", true, false};
        case kStatusWriteError:
            return {"WRITE ERROR", true, false};
        default:
            return {"  ??????????  ", false, false};
    }
}

}  // namespace zmu
