// SPDX-License-Identifier: GPL-3.0-or-later
// The seam between the device link and the platform's HID library.
//
// Report rule, stated once for the whole program: the adapter's feature report is 64 bytes long and
// has no report ID. Every buffer handed to sendFeatureReport and getFeatureReport is 65 bytes: byte
// 0 holds the report ID 0 and the 64 bytes on the wire are bytes 1..64. The length passed includes
// byte 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zmu {

struct HidDeviceInfo {
    std::string path;  // what open() takes
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// An open device as the backend knows it; kNoHidHandle means none.
using HidHandle = std::intptr_t;
inline constexpr HidHandle kNoHidHandle = 0;

// Why the platform's last failed HID call failed, as the system said it: its error code (errno,
// GetLastError; 0 when it gave none) and its text (hidapi's hid_error, FormatMessage). Empty when
// the call gave no reason.
struct HidError {
    int code = 0;
    std::string text;

    bool empty() const { return code == 0 && text.empty(); }
    friend bool operator==(const HidError&, const HidError&) = default;
};

struct HidLibraryBinding {
    bool moduleLoaded = false;  // the library itself could be loaded
    bool allBound = false;      // and every entry point the link uses was found in it
};

class HidBackend {
  public:
    virtual ~HidBackend() = default;

    // Binds the HID library once. Entry points that were not found are never called: the calls that
    // need them fail instead.
    virtual HidLibraryBinding load() = 0;
    virtual bool moduleLoaded() const = 0;

    // The present HID interfaces with these ids, in the platform's enumeration order; 0 for an id
    // matches every value.
    virtual std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId,
                                                 std::uint16_t productId) = 0;
    // Opens with the access that feature reports need; kNoHidHandle on failure.
    virtual HidHandle open(const std::string& path) = 0;
    virtual bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                                   std::size_t length) = 0;
    // Fills report (byte 0 holds the report ID) and returns true when the report arrived.
    virtual bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) = 0;
    virtual void close(HidHandle handle) = 0;

    // The reason of the last call that failed (load, enumerate, open, a report), as hidapi keeps
    // it: set by every failing call, left as it is by a call that succeeds.
    virtual HidError lastError() const = 0;
};

}  // namespace zmu
