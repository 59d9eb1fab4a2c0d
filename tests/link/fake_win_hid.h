// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows with a list of HID interfaces, behind the table of calls the Windows HID backend makes.
// It answers as Windows does (the two-call detail protocol, the size fields it insists on, handles
// and lists that must be alive) and records every opening, closing, list and report, so that tests
// see what the backend did without a device.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/win_hid_calls.h"

namespace zmu::test {

struct FakeHidInterface {
    enum class Fault {
        None,
        DetailSizeCallSucceeds,  // the first detail call succeeds instead of reporting a size
        DetailFails,             // the second detail call fails
        OpenFails,               // CreateFileW gives INVALID_HANDLE_VALUE
        AttributesFail,          // HidD_GetAttributes fails
    };
    std::wstring path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    Fault fault = Fault::None;
};

class FakeWinHid {
  public:
    FakeWinHid();
    ~FakeWinHid();
    FakeWinHid(const FakeWinHid&) = delete;
    FakeWinHid& operator=(const FakeWinHid&) = delete;

    // Every entry point filled with this fake's.
    WinHidCalls calls() const;
    // A binding with hid.dll loaded and calls() bound.
    WinHidBinding binding() const;

    struct Opening {
        std::wstring path;
        DWORD access = 0;
        DWORD share = 0;
        DWORD disposition = 0;
        DWORD flags = 0;
        HANDLE handle = INVALID_HANDLE_VALUE;  // what the opening gave
    };

    // Paths of the handles opened and not yet closed, in the order they were opened.
    std::vector<std::wstring> pathsHeldOpen() const;

    // The world.
    std::vector<FakeHidInterface> interfaces;
    bool listFails = false;
    bool setFeatureFails = false;
    bool getFeatureFails = false;
    std::array<std::uint8_t, 65> featureReply{};  // what a successful HidD_GetFeature gives

    // What the backend did.
    std::vector<Opening> openings;
    std::vector<HANDLE> closings;
    std::vector<HDEVINFO> listsBuilt;
    std::vector<HDEVINFO> listsDestroyed;
    std::vector<DWORD> detailSizeFields;  // the size field of each detail record handed in
    std::vector<std::vector<std::uint8_t>> featuresSent;
    std::vector<ULONG> featureLengthsAsked;
    std::vector<HANDLE> featureHandles;  // the handle of every report sent or asked for
    // Calls Windows would refuse or that would misbehave there: a dead handle or list, a wrong
    // size field, another GUID.
    std::vector<std::string> misuse;

    // The fake the entry points reach; one at a time.
    static FakeWinHid* current;

  private:
    friend struct FakeWinHidCalls;
    bool handleOpen(HANDLE handle) const;
    bool listAlive(HDEVINFO list) const;
    const FakeHidInterface* interfaceOf(HANDLE handle) const;
};

}  // namespace zmu::test
