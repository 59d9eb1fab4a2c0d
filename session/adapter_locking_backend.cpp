// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/adapter_locking_backend.h"

#include <utility>

namespace zmu {

AdapterLockingBackend::AdapterLockingBackend(std::unique_ptr<HidBackend> inner, std::string holder)
    : inner_(std::move(inner)), holder_(std::move(holder)) {}

HidHandle AdapterLockingBackend::open(const std::string& path) {
    if (!lock_) {
        std::string whyNot;
        lock_ = AdapterLock::take(holder_, whyNot);
        if (!lock_) {
            refusal_ = whyNot;
            return kNoHidHandle;
        }
    }
    refusal_.clear();
    const HidHandle handle = inner_->open(path);
    if (handle != kNoHidHandle) {
        ++openHandles_;
    } else if (openHandles_ == 0) {
        lock_.reset();
    }
    return handle;
}

void AdapterLockingBackend::close(HidHandle handle) {
    inner_->close(handle);
    if (openHandles_ > 0 && --openHandles_ == 0) {
        lock_.reset();
    }
}

}  // namespace zmu
