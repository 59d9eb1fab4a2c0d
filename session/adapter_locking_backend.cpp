// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/adapter_locking_backend.h"

#include <thread>
#include <utility>

namespace zmu {

// Lets another HID backend open the adapter and exchange reports with it only between beginUse and
// endUse. The outermost beginUse takes the per-user lock and compares the use count it finds with
// the one the last endUse kept; inner pairs only move uses_.
AdapterLockingBackend::AdapterLockingBackend(std::unique_ptr<HidBackend> inner, std::string holder)
    : inner_(std::move(inner)), holder_(std::move(holder)) {}

bool AdapterLockingBackend::beginUse(std::chrono::milliseconds patience) {
    if (uses_ == 0) {
        const auto giveUp = std::chrono::steady_clock::now() + patience;
        std::string whyNot;
        while (!(lock_ = AdapterLock::take(holder_, whyNot))) {
            if (std::chrono::steady_clock::now() >= giveUp) {
                refusal_ = whyNot;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        refusal_.clear();
        // Stays false on the first use and where uses are not counted, as usesAfterMine_ is then
        // empty. If the last use began at 4, endUse kept 5; finding 7 now means that two other
        // uses ended in between.
        usedElsewhere_ = usesAfterMine_ && lock_->usesBefore() != usesAfterMine_;
    }
    ++uses_;
    return true;
}

void AdapterLockingBackend::endUse() {
    if (uses_ > 0 && --uses_ == 0) {
        const std::optional<std::uint64_t> before = lock_->usesBefore();
        usesAfterMine_ = before ? std::optional<std::uint64_t>(*before + 1) : std::nullopt;
        lock_.reset();
    }
}

HidHandle AdapterLockingBackend::open(const std::string& path) {
    return inUse() ? inner_->open(path) : kNoHidHandle;
}

bool AdapterLockingBackend::sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                                              std::size_t length) {
    return inUse() && inner_->sendFeatureReport(handle, report, length);
}

bool AdapterLockingBackend::getFeatureReport(HidHandle handle, std::uint8_t* report,
                                             std::size_t length) {
    return inUse() && inner_->getFeatureReport(handle, report, length);
}

}  // namespace zmu
