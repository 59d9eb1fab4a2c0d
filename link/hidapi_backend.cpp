// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/hidapi_backend.h"

#include <dlfcn.h>
#include <hidapi.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <type_traits>
#include <utility>

#include "link/platform_hid_backend.h"

namespace zmu {

namespace {

// hidapi's texts are wide strings: UTF-32 on this platform.
std::string utf8FromWide(const wchar_t* text) {
    std::string out;
    for (; text != nullptr && *text != L'\0'; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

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
            const char* why = dlerror();
            lastError_ = {0, why != nullptr ? why : libraryName_ + " cannot be loaded"};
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
        // Only for the reasons of failed calls.
        bind(error_, "hid_error");
        if (!all) {
            lastError_ = {0, "an entry point is missing from " + libraryName_};
        }
        // hid_init only prepares the library; the first enumeration would do it as well.
        if (init_ != nullptr && init_() != 0) {
            all = false;
            failed(kNoHidHandle, "hid_init failed");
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
        errno = 0;
        hid_device_info* list = enumerate_(vendorId, productId);  // NULL when nothing is present
        if (list == nullptr && errno != 0) {
            // Nothing present is no failure; a list that could not be built is.
            failed(kNoHidHandle, "hid_enumerate found nothing");
        }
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
            lastError_ = {0, "hid_open_path is missing from " + libraryName_};
            return kNoHidHandle;
        }
        // hidraw opens the node for reading and writing, which feature reports need.
        errno = 0;
        hid_device* device = openPath_(path.c_str());
        if (device == nullptr) {
            failed(kNoHidHandle, "hid_open_path failed");
        }
        return reinterpret_cast<HidHandle>(device);
    }

    bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                           std::size_t length) override {
        if (sendFeature_ == nullptr || handle == kNoHidHandle) {
            lastError_ = {0, "no hid_send_feature_report, or no device"};
            return false;
        }
        errno = 0;
        if (sendFeature_(device(handle), report, length) < 0) {
            failed(handle, "hid_send_feature_report failed");
            return false;
        }
        return true;
    }

    bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) override {
        if (getFeature_ == nullptr || handle == kNoHidHandle || length == 0 ||
            length > scratch_.size()) {
            lastError_ = {0, "no hid_get_feature_report, no device, or a report of a wrong size"};
            return false;
        }
        // Read into a scratch buffer so that a failed read leaves the caller's buffer as it was.
        scratch_.fill(0);
        scratch_[0] = report[0];
        errno = 0;
        const int read = getFeature_(device(handle), scratch_.data(), length);
        if (read < 0) {
            failed(handle, "hid_get_feature_report failed");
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

    HidError lastError() const override { return lastError_; }

  private:
    // Keeps why a call failed: errno as the call left it, and hidapi's own text for the device (or
    // for the library, with no device), else the system's text for errno, else fallback.
    void failed(HidHandle handle, const char* fallback) {
        const int code = errno;
        std::string text;
        if (error_ != nullptr) {
            text = utf8FromWide(error_(handle == kNoHidHandle ? nullptr : device(handle)));
        }
        if (text.empty() || text == "Success") {
            text = code != 0 ? std::strerror(code) : fallback;
        }
        lastError_ = {code, std::move(text)};
    }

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
    HidError lastError_;

    std::remove_pointer_t<decltype(&::hid_init)>* init_ = nullptr;
    std::remove_pointer_t<decltype(&::hid_exit)>* exit_ = nullptr;
    std::remove_pointer_t<decltype(&::hid_error)>* error_ = nullptr;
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
