// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/wire_recorder.h"

#include <algorithm>

namespace zmu::test {

namespace {

// Passes reports to the wrapped backend and records each with its direction and result. The call
// goes first and the copy follows, so a received report is copied once the backend has had its
// chance to fill it. Failed calls are recorded too.
Uusb::Report copyOf(const std::uint8_t* bytes, std::size_t length) {
    Uusb::Report r{};
    std::copy(bytes, bytes + std::min<std::size_t>(length, r.size()), r.begin());
    return r;
}

}  // namespace

bool WireRecorder::sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                                     std::size_t length) {
    const bool ok = target_.sendFeatureReport(handle, report, length);
    reports.push_back({true, ok, copyOf(report, length)});
    return ok;
}

bool WireRecorder::getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) {
    const bool ok = target_.getFeatureReport(handle, report, length);
    reports.push_back({false, ok, copyOf(report, length)});
    return ok;
}

// Failed sends are included; to tell them apart, look at ok in reports.
std::vector<Uusb::Report> WireRecorder::sent() const {
    std::vector<Uusb::Report> out;
    for (const Report& r : reports) {
        if (r.outgoing) {
            out.push_back(r.bytes);
        }
    }
    return out;
}

}  // namespace zmu::test
