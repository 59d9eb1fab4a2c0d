// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/win_hid_backend.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>

#include "codec/win_utf8.h"
#include "link/platform_hid_backend.h"
#include "link/win_hid_calls.h"

namespace zmu {

namespace {

// The detail record's size field holds the size of its fixed head as this platform lays it out:
// 8 on 64-bit Windows, 6 for the wide record on 32-bit. Any other value makes Windows refuse every
// interface.
constexpr DWORD kDetailHeadBytes = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
#ifdef _WIN64
static_assert(kDetailHeadBytes == 8);
#endif
// Far more than any device path needs; a larger claim is refused rather than allocated.
constexpr DWORD kDetailLimitBytes = 64 * 1024;

bool allBound(const WinHidCalls& calls) {
    return calls.HidD_GetHidGuid != nullptr && calls.HidD_GetAttributes != nullptr &&
           calls.HidD_SetFeature != nullptr && calls.HidD_GetFeature != nullptr &&
           calls.SetupDiGetClassDevsW != nullptr && calls.SetupDiEnumDeviceInterfaces != nullptr &&
           calls.SetupDiGetDeviceInterfaceDetailW != nullptr &&
           calls.SetupDiDestroyDeviceInfoList != nullptr && calls.CreateFileW != nullptr &&
           calls.CloseHandle != nullptr;
}

// Everything one discovery calls; without any of them it builds no list and opens nothing.
bool discoveryBound(const WinHidCalls& calls) {
    return calls.HidD_GetHidGuid != nullptr && calls.HidD_GetAttributes != nullptr &&
           calls.SetupDiGetClassDevsW != nullptr && calls.SetupDiEnumDeviceInterfaces != nullptr &&
           calls.SetupDiGetDeviceInterfaceDetailW != nullptr &&
           calls.SetupDiDestroyDeviceInfoList != nullptr && calls.CreateFileW != nullptr &&
           calls.CloseHandle != nullptr;
}

bool idMatches(std::uint16_t wanted, std::uint16_t actual) {
    return wanted == 0 || wanted == actual;
}

// The reason of the Windows call that just failed: GetLastError and its text from the system.
HidError lastWindowsError(const char* call) {
    const DWORD code = ::GetLastError();
    std::string text = call;
    text += " failed";
    wchar_t* message = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length > 0 && message != nullptr) {
        std::wstring wide(message, length);
        while (!wide.empty() &&
               (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) {
            wide.pop_back();
        }
        if (const std::optional<std::string> utf8 = utf8FromWide(wide); utf8 && !utf8->empty()) {
            text += ": " + *utf8;
        }
    }
    if (message != nullptr) {
        ::LocalFree(message);
    }
    return {static_cast<int>(code), std::move(text)};
}

HANDLE fileHandle(HidHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Releases the interface list however the discovery ends.
class InterfaceList {
  public:
    InterfaceList(const WinHidCalls& calls, HDEVINFO list) : calls_(calls), list_(list) {}
    ~InterfaceList() {
        if (valid()) {
            calls_.SetupDiDestroyDeviceInfoList(list_);
        }
    }
    InterfaceList(const InterfaceList&) = delete;
    InterfaceList& operator=(const InterfaceList&) = delete;

    bool valid() const { return list_ != INVALID_HANDLE_VALUE && list_ != nullptr; }
    HDEVINFO get() const { return list_; }

  private:
    const WinHidCalls& calls_;
    HDEVINFO list_;
};

class WinHidBackend final : public HidBackend {
  public:
    explicit WinHidBackend(WinHidBinder bind) : bind_(std::move(bind)) {}

    HidLibraryBinding load() override {
        if (loadAttempted_) {
            return result_;
        }
        loadAttempted_ = true;
        binding_ = bind_();
        // Read at once: the loader's failure is the last error the binding left.
        const HidError loadFailure = lastWindowsError("LoadLibraryW");
        result_.moduleLoaded = binding_.moduleLoaded;
        result_.allBound = binding_.moduleLoaded && allBound(binding_.calls);
        if (!binding_.moduleLoaded) {
            lastError_ = loadFailure;
        } else if (!result_.allBound) {
            lastError_ = {0, "an entry point is missing from the HID library"};
        }
        return result_;
    }

    bool moduleLoaded() const override { return result_.moduleLoaded; }

    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        std::vector<HidDeviceInfo> devices;
        const WinHidCalls& calls = binding_.calls;
        if (!discoveryBound(calls)) {
            lastError_ = {0, "the HID library lacks an entry point that discovery needs"};
            return devices;
        }
        GUID hidClass{};
        calls.HidD_GetHidGuid(&hidClass);
        const InterfaceList list(calls,
                                 calls.SetupDiGetClassDevsW(&hidClass, nullptr, nullptr,
                                                            DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
        if (!list.valid()) {
            lastError_ = lastWindowsError("SetupDiGetClassDevsW");
            return devices;
        }
        SP_DEVICE_INTERFACE_DATA interfaceRecord{};
        interfaceRecord.cbSize = sizeof(interfaceRecord);
        for (DWORD index = 0; calls.SetupDiEnumDeviceInterfaces(list.get(), nullptr, &hidClass,
                                                                index, &interfaceRecord);
             ++index) {
            // An interface that cannot be read, opened or asked for its ids (gone since the list
            // was built, say) is skipped.
            std::optional<HidDeviceInfo> device = describe(list.get(), interfaceRecord);
            if (device && idMatches(vendorId, device->vendorId) &&
                idMatches(productId, device->productId)) {
                devices.push_back(std::move(*device));
            }
        }
        return devices;
    }

    HidHandle open(const std::string& path) override {
        const WinHidCalls& calls = binding_.calls;
        if (calls.CreateFileW == nullptr || calls.CloseHandle == nullptr) {
            lastError_ = {0, "CreateFileW or CloseHandle is not bound"};
            return kNoHidHandle;
        }
        const std::optional<std::wstring> widePath = wideFromUtf8(path);
        if (!widePath) {
            lastError_ = {0, "the device path is not UTF-8"};
            return kNoHidHandle;
        }
        const HANDLE handle = openForFeatureReports(*widePath);
        if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
            lastError_ = lastWindowsError("CreateFileW");
            return kNoHidHandle;
        }
        return reinterpret_cast<HidHandle>(handle);
    }

    bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                           std::size_t length) override {
        if (binding_.calls.HidD_SetFeature == nullptr || handle == kNoHidHandle || length == 0 ||
            length > scratch_.size()) {
            lastError_ = {0, "no HidD_SetFeature, no device, or a report of a wrong size"};
            return false;
        }
        // The call takes a writable buffer: hand it a copy.
        std::memcpy(scratch_.data(), report, length);
        if (binding_.calls.HidD_SetFeature(fileHandle(handle), scratch_.data(),
                                           static_cast<ULONG>(length)) == FALSE) {
            lastError_ = lastWindowsError("HidD_SetFeature");
            return false;
        }
        return true;
    }

    bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) override {
        if (binding_.calls.HidD_GetFeature == nullptr || handle == kNoHidHandle || length == 0 ||
            length > scratch_.size()) {
            lastError_ = {0, "no HidD_GetFeature, no device, or a report of a wrong size"};
            return false;
        }
        // Read into a scratch buffer so that a failed read leaves the caller's buffer as it was.
        scratch_.fill(0);
        scratch_[0] = report[0];
        if (binding_.calls.HidD_GetFeature(fileHandle(handle), scratch_.data(),
                                           static_cast<ULONG>(length)) == FALSE) {
            lastError_ = lastWindowsError("HidD_GetFeature");
            return false;
        }
        std::memcpy(report, scratch_.data(), length);
        return true;
    }

    void close(HidHandle handle) override {
        if (binding_.calls.CloseHandle != nullptr && handle != kNoHidHandle) {
            binding_.calls.CloseHandle(fileHandle(handle));
        }
    }

    HidError lastError() const override { return lastError_; }

  private:
    // Access 0 is enough for feature reports, and opens a device that another program (or the
    // system, for keyboards and mice) holds for reading or writing.
    HANDLE openForFeatureReports(const std::wstring& path) const {
        return binding_.calls.CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
    }

    // The interface's path and ids, read through a handle opened for the purpose and closed again.
    std::optional<HidDeviceInfo> describe(HDEVINFO list,
                                          SP_DEVICE_INTERFACE_DATA& interfaceRecord) {
        const std::optional<std::wstring> widePath = devicePath(list, interfaceRecord);
        if (!widePath) {
            return std::nullopt;
        }
        std::optional<std::string> path = utf8FromWide(*widePath);
        if (!path) {
            return std::nullopt;
        }
        const HANDLE handle = openForFeatureReports(*widePath);
        if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
            return std::nullopt;
        }
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof(attributes);
        const bool read = binding_.calls.HidD_GetAttributes(handle, &attributes) != FALSE;
        binding_.calls.CloseHandle(handle);
        if (!read) {
            return std::nullopt;
        }
        return HidDeviceInfo{std::move(*path), attributes.VendorID, attributes.ProductID};
    }

    // The detail record comes in two calls: the first, with no buffer, fails and reports the size
    // the record needs; the second fills a buffer of that size.
    std::optional<std::wstring> devicePath(HDEVINFO list,
                                           SP_DEVICE_INTERFACE_DATA& interfaceRecord) {
        const WinHidCalls& calls = binding_.calls;
        DWORD required = 0;
        if (calls.SetupDiGetDeviceInterfaceDetailW(list, &interfaceRecord, nullptr, 0, &required,
                                                   nullptr) != FALSE) {
            return std::nullopt;
        }
        if (required <= offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) ||
            required > kDetailLimitBytes) {
            return std::nullopt;
        }
        // Whole records, so that the buffer is aligned as the record needs.
        std::vector<SP_DEVICE_INTERFACE_DETAIL_DATA_W> buffer(
            (required + sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) - 1) /
            sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W));
        SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail = buffer.data();
        detail->cbSize = kDetailHeadBytes;
        if (calls.SetupDiGetDeviceInterfaceDetailW(list, &interfaceRecord, detail, required,
                                                   nullptr, nullptr) == FALSE) {
            return std::nullopt;
        }
        // The path ends at its terminator, or at the end of the record if it has none.
        const std::size_t capacity =
            (required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(WCHAR);
        const std::size_t length = wcsnlen(detail->DevicePath, capacity);
        if (length == 0) {
            return std::nullopt;
        }
        return std::wstring(detail->DevicePath, length);
    }

    WinHidBinder bind_;
    bool loadAttempted_ = false;
    WinHidBinding binding_;
    HidLibraryBinding result_;
    std::array<std::uint8_t, 1024> scratch_{};
    HidError lastError_;
};

}  // namespace

std::unique_ptr<HidBackend> makeWinHidBackend(WinHidBinder bind) {
    return std::make_unique<WinHidBackend>(std::move(bind));
}

std::unique_ptr<HidBackend> makeWinHidBackend() {
    return makeWinHidBackend(std::string(kPlatformHidLibraryName));
}

std::unique_ptr<HidBackend> makeWinHidBackend(const std::string& hidLibraryName) {
    return makeWinHidBackend(WinHidBinder([hidLibraryName] {
        const std::optional<std::wstring> wideName = wideFromUtf8(hidLibraryName);
        return wideName ? bindWinHidLibraries(*wideName) : WinHidBinding{};
    }));
}

std::unique_ptr<HidBackend> makePlatformHidBackend() {
    return makeWinHidBackend();
}

}  // namespace zmu
