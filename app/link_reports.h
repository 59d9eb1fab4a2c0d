// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows of the link: indicator colours for a link state, and the message box for
// a failed device operation.
#pragma once

#include "link/link_monitor.h"
#include "link/status.h"

namespace zmu {

enum class IndicatorColour { Panel, Red, Green };

struct IndicatorColours {
    IndicatorColour usb;
    IndicatorColour zmu;
};
IndicatorColours indicatorColours(LinkState state);

// The message for a failed device operation.
struct LinkErrorReport {
    const char* message;         // ASCII
    const char* russianMessage;  // UTF-8, in the Russian window
    bool attention;  // true: error icon and caption "Attention"; false: plain box, app title
};
LinkErrorReport linkErrorReport(LinkStatus status);

}  // namespace zmu
