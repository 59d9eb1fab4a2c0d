// The link monitor: one tick every 500 ms watches the adapter and the cassette.
#pragma once

#include "link/Uusb.h"

namespace zmu {

enum class IndicatorColour { Panel, Red, Green };

// What a tick does to the window.
class LinkMonitorView {
  public:
    virtual ~LinkMonitorView() = default;
    virtual void setUsbIndicator(IndicatorColour colour) = 0;
    virtual void setZmuIndicator(IndicatorColour colour) = 0;
    // The cassette has just become ready: current zone from the selected row, then the catalog.
    virtual void cassetteBecameReady() = 0;
};

class LinkMonitor {
  public:
    // One tick: status request, indicators, discovery on 95, handle dropped on 255, catalog re-read
    // on every change into status 0.
    void tick(Uusb& link, LinkMonitorView& view);
    // The status the previous tick received (0 at start).
    int tag() const { return tag_; }

  private:
    int tag_ = 0;
};

// What ShowLinkError tells the user for a status code.
struct LinkErrorReport {
    const char* message;  // ASCII, the same in both languages
    bool attention;       // true: error icon and caption "Attention"; false: plain box, app title
    bool dropsHandle;     // 95 and 255 close and forget the device handle first
};
LinkErrorReport linkErrorReport(int status);

}  // namespace zmu
