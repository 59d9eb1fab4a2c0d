// SPDX-License-Identifier: GPL-3.0-or-later
// A HID backend that holds the adapter lock (session/adapter_lock.h) for as long as any device is
// open through it: the link opens the adapter through the seam and never learns of the lock.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "link/hid_backend.h"
#include "session/adapter_lock.h"

namespace zmu {

class AdapterLockingBackend final : public HidBackend {
  public:
    // holder names this program in the lock ("zmu", "zmutool device save").
    AdapterLockingBackend(std::unique_ptr<HidBackend> inner, std::string holder);

    HidLibraryBinding load() override { return inner_->load(); }
    bool moduleLoaded() const override { return inner_->moduleLoaded(); }
    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        return inner_->enumerate(vendorId, productId);
    }
    // Fails, opening nothing, while another program holds the lock; refusal() then says who.
    HidHandle open(const std::string& path) override;
    bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                           std::size_t length) override {
        return inner_->sendFeatureReport(handle, report, length);
    }
    bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) override {
        return inner_->getFeatureReport(handle, report, length);
    }
    // The lock goes with the last open device.
    void close(HidHandle handle) override;
    // An open refused for the lock says who holds it; otherwise the inner backend's reason.
    HidError lastError() const override {
        return refusal_.empty() ? inner_->lastError() : HidError{0, "the adapter " + refusal_};
    }

    // Why the last open was refused for the lock, as the end of a sentence about the adapter ("is
    // in use by ..."); empty when the last open got past the lock.
    const std::string& refusal() const { return refusal_; }
    HidBackend& inner() { return *inner_; }

  private:
    std::unique_ptr<HidBackend> inner_;
    std::string holder_;
    std::optional<AdapterLock> lock_;
    int openHandles_ = 0;
    std::string refusal_;
};

}  // namespace zmu
