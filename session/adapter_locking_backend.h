// SPDX-License-Identifier: GPL-3.0-or-later
// A HID backend behind the adapter lock (session/adapter_lock.h): the program holds the lock only
// while it uses the adapter (a command, a tick of the link monitor, or a whole zmutool device
// command), so that an idle window leaves the adapter to another program. The link keeps its
// device open between uses and never learns of the lock.
#pragma once

#include <chrono>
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

    // Takes the adapter for one use. Uses nest: the lock is held until the outermost one ends.
    // false when another program holds the lock (refusal() then says who); the use has not begun
    // and must not be ended. With patience, a lock held elsewhere is tried again until that much
    // time has passed: a window's tick holds the adapter for milliseconds, twice a second.
    bool beginUse(std::chrono::milliseconds patience = std::chrono::milliseconds(0));
    void endUse();
    bool inUse() const { return uses_ > 0; }
    // Another program has used the adapter between this program's last use and this one, so the
    // cassette may have changed meanwhile (see AdapterLock::usesBefore). Set by beginUse.
    bool usedElsewhere() const { return usedElsewhere_; }

    HidLibraryBinding load() override { return inner_->load(); }
    bool moduleLoaded() const override { return inner_->moduleLoaded(); }
    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        return inner_->enumerate(vendorId, productId);
    }
    // Outside a use nothing reaches the adapter: open, send and get fail, as with no adapter.
    HidHandle open(const std::string& path) override;
    bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                           std::size_t length) override;
    bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) override;
    void close(HidHandle handle) override { inner_->close(handle); }
    // A use refused for the lock says who holds it; otherwise the inner backend's reason.
    HidError lastError() const override {
        return refusal_.empty() ? inner_->lastError() : HidError{0, "the adapter " + refusal_};
    }

    // Why the last use was refused, as the end of a sentence about the adapter ("is in use by
    // ..."); empty once a use got the lock.
    const std::string& refusal() const { return refusal_; }
    HidBackend& inner() { return *inner_; }

  private:
    std::unique_ptr<HidBackend> inner_;
    std::string holder_;
    std::optional<AdapterLock> lock_;
    int uses_ = 0;
    std::string refusal_;
    // The uses counted once this program's last use ended, when they are counted.
    std::optional<std::uint64_t> usesAfterMine_;
    bool usedElsewhere_ = false;
};

}  // namespace zmu
