// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in setupapi.dll for running the Windows programs against the adapter emulator: its
// device interface list holds the adapter alone, with the records, sizes and errors Windows gives.
// Every other entry point is wine's own setupapi (forwarded to it in the export list), which the
// rest of the system needs.
#include <windows.h>

// Defined here, not imported.
#define _SETUPAPI_
#include <setupapi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/stand_in/stand_in_device.h"

namespace {

// Any value that is neither null nor INVALID_HANDLE_VALUE: there is one list, of one interface.
const HDEVINFO kTheList = reinterpret_cast<HDEVINFO>(static_cast<std::uintptr_t>(0x5a4d5531));

}  // namespace

extern "C" {

HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* /*classGuid*/, PCWSTR /*enumerator*/,
                                     HWND /*parent*/, DWORD /*flags*/) {
    return kTheList;
}

BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO list, PSP_DEVINFO_DATA /*device*/,
                                        const GUID* interfaceClass, DWORD index,
                                        PSP_DEVICE_INTERFACE_DATA data) {
    if (list != kTheList || data == nullptr || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (index > 0) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    data->InterfaceClassGuid = interfaceClass != nullptr ? *interfaceClass : GUID{};
    data->Flags = SPINT_ACTIVE;
    data->Reserved = 0;
    return TRUE;
}

BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO list, PSP_DEVICE_INTERFACE_DATA /*data*/,
                                             PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail,
                                             DWORD detailSize, PDWORD requiredSize,
                                             PSP_DEVINFO_DATA /*device*/) {
    if (list != kTheList) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const std::wstring path = zmu::stand_in::adapterPath();
    const DWORD needed =
        static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                           (path.size() + 1) * sizeof(wchar_t));
    if (requiredSize != nullptr) {
        *requiredSize = needed;
    }
    if (detail == nullptr || detailSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return TRUE;
}

BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO list) {
    if (list != kTheList) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
