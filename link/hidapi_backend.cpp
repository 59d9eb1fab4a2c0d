// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/hidapi_backend.h"

#include <dlfcn.h>
#include <hidapi.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "link/platform_hid_backend.h"

namespace zmu {

namespace {

class HidapiBackend final : public HidBackend {
  public:
    explicit HidapiBackend(std::string libraryName) : libraryName_(std::move(libraryName)) {}

    ~HidapiBackend() override {
        if (module_ == nullptr) {
            return;
        }
        // hidapi keeps its last error text until hid_exit (an enumeration initialises the library
        // too, so it is called whatever hid_init gave); unloading without it leaks the text.
        if (exit_ != nullptr) {
            exit_();
        }
        dlclose(module_);
    }

    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    HidLibraryBinding load() override {
        if (loadAttempted_) {
            return binding_;
        }
        loadAttempted_ = true;
        module_ = dlopen(libraryName_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module_ == nullptr) {
            return binding_;
        }
        binding_.moduleLoaded = true;
        bool all = true;
        all &= bind(init_, "hid_init");
        all &= bind(enumerate_, "hid_enumerate");
        all &= bind(freeEnumeration_, "hid_free_enumeration");
        all &= bind(openPath_, "hid_open_path");
        all &= bind(close_, "hid_close");
        all &= bind(sendFeature_, "hid_send_feature_report");
        all &= bind(getFeature_, "hid_get_feature_report");
        // Only for the clean-up at unloading: a library without it still works.
        bind(exit_, "hid_exit");
        // hid_init only prepares the library; the first enumeration would do it as well.
        if (init_ != nullptr && init_() != 0) {
            all = false;
        }
        binding_.allBound = all;
        return binding_;
    }

    bool moduleLoaded() const override { return binding_.moduleLoaded; }

    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        std::vector<HidDeviceInfo> devices;
        // Without the matching free the list would leak: enumerate only with both.
        if (enumerate_ == nullptr || freeEnumeration_ == nullptr) {
            return devices;
        }
        hid_device_info* list = enumerate_(vendorId, productId);  // NULL when nothing is present
        for (const hid_device_info* entry = list; entry != nullptr; entry = entry->next) {
            if (entry->path != nullptr) {
                devices.push_back({entry->path, entry->vendor_id, entry->product_id});
            }
        }
        if (list != nullptr) {
            freeEnumeration_(list);
        }
        return devices;
    }

    HidHandle open(const std::string& path) override {
        if (openPath_ == nullptr) {
            return kNoHidHandle;
        }
        // hidraw opens the node for reading and writing, which feature reports need.
        hid_device* device = openPath_(path.c_str());
        return reinterpret_cast<HidHandle>(device);
    }

    bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                           std::size_t length) override {
        if (sendFeature_ == nullptr || handle == kNoHidHandle) {
            return false;
        }
        return sendFeature_(device(handle), report, length) >= 0;
    }

    bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) override {
        if (getFeature_ == nullptr || handle == kNoHidHandle || length == 0 ||
            length > scratch_.size()) {
            return false;
        }
        // Read into a scratch buffer so that a failed read leaves the caller's buffer as it was.
        scratch_.fill(0);
        scratch_[0] = report[0];
        const int read = getFeature_(device(handle), scratch_.data(), length);
        if (read < 0) {
            return false;
        }
        std::memcpy(report, scratch_.data(), std::min(static_cast<std::size_t>(read), length));
        return true;
    }

    void close(HidHandle handle) override {
        if (close_ != nullptr && handle != kNoHidHandle) {
            close_(device(handle));
        }
    }

  private:
    static hid_device* device(HidHandle handle) { return reinterpret_cast<hid_device*>(handle); }

    template <typename Function>
    bool bind(Function*& entry, const char* name) {
        entry = reinterpret_cast<Function*>(dlsym(module_, name));
        return entry != nullptr;
    }

    std::string libraryName_;
    void* module_ = nullptr;
    bool loadAttempted_ = false;
    HidLibraryBinding binding_;
    std::array<unsigned char, 1024> scratch_{};

    std::remove_pointer_t<decltype(&::hid_init)>* init_ = nullptr;
    std::remove_pointer_t<decltype(&::hid_exit)>* exit_ = nullptr;
    std::remove_pointer_t<decltype(&::hid_enumerate)>* enumerate_ = nullptr;
    std::remove_pointer_t<decltype(&::hid_free_enumeration)>* freeEnumeration_ = nullptr;
    std::remove_pointer_t<decltype(&::hid_open_path)>* openPath_ = nullptr;
    std::remove_pointer_t<decltype(&::hid_close)>* close_ = nullptr;
    std::remove_pointer_t<decltype(&::hid_send_feature_report)>* sendFeature_ = nullptr;
    std::remove_pointer_t<decltype(&::hid_get_feature_report)>* getFeature_ = nullptr;
};

}  // namespace

std::unique_ptr<HidBackend> makeHidapiBackend() {
    return makeHidapiBackend(kPlatformHidLibraryName);
}

std::unique_ptr<HidBackend> makeHidapiBackend(const std::string& libraryName) {
    return std::make_unique<HidapiBackend>(libraryName);
}

std::unique_ptr<HidBackend> makePlatformHidBackend() {
    return makeHidapiBackend();
}

}  // namespace zmu
