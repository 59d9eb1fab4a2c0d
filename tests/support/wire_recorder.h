// SPDX-License-Identifier: GPL-3.0-or-later
// A HID backend that passes every call on and keeps a copy of each report as it crossed the wire.
#pragma once

#include <vector>

#include "link/Uusb.h"
#include "link/hid_backend.h"

namespace zmu::test {

class WireRecorder final : public HidBackend {
  public:
    struct Report {
        bool outgoing;
        bool ok;
        Uusb::Report bytes;  // a shorter report is padded with zeros, a longer one cut
    };

    explicit WireRecorder(HidBackend& target) : target_(target) {}

    HidLibraryBinding load() override { return target_.load(); }
    bool moduleLoaded() const override { return target_.moduleLoaded(); }
    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        return target_.enumerate(vendorId, productId);
    }
    HidHandle open(const std::string& path) override { return target_.open(path); }
    bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                           std::size_t length) override;
    bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) override;
    void close(HidHandle handle) override { target_.close(handle); }
    HidError lastError() const override { return target_.lastError(); }

    // The outgoing reports only, in order.
    std::vector<Uusb::Report> sent() const;

    std::vector<Report> reports;

  private:
    HidBackend& target_;
};

}  // namespace zmu::test
