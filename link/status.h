// SPDX-License-Identifier: GPL-3.0-or-later
// The result of every device operation. The values are the adapter's status codes, which every
// operation also leaves in the link's last status.
#pragma once

#include <ostream>

namespace zmu {

enum class LinkStatus : int {
    Ok = 0,
    NoDevice = 95,      // no device handle is open
    NoCassette = 240,   // the adapter answers, no cassette
    WriteError = 244,   // a commit failed, or never finished
    LinkFailure = 255,  // the library, discovery or an exchange failed
};

constexpr int statusCode(LinkStatus status) {
    return static_cast<int>(status);
}

inline std::ostream& operator<<(std::ostream& out, LinkStatus status) {
    return out << statusCode(status);
}

}  // namespace zmu
