// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in setupapi.dll for running the Windows programs against the adapter emulator: the list
// of HID interfaces holds the adapter alone, with the records, sizes and errors Windows gives.
// Every other question goes to wine's own setupapi (setupapi_wine.dll): the other entry points
// through the export list, and the four here for any other class or list. Wine's own processes of
// the prefix (services.exe at its start) load this DLL too and must get real answers, or they
// crash on a list they cannot read.
#include <windows.h>

// Defined here, not imported.
#define _SETUPAPI_
#include <setupapi.h>

#include <cstddef>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "tests/stand_in/stand_in_device.h"

namespace {

// Wine's own entry point of that name.
template <typename Function>
Function wineOwn(Function, const char* name) {
    static const HMODULE wine = LoadLibraryW(L"setupapi_wine.dll");
    // GetProcAddress hands every export out as one pointer type.
    return wine != nullptr ? reinterpret_cast<Function>(
                                 reinterpret_cast<void (*)()>(GetProcAddress(wine, name)))
                           : nullptr;
}

// The lists handed out for the HID interfaces: wine's own empty lists, so that any of wine's entry
// points given one (wine's services enumerate HID devices too) reads a valid list; the four here
// answer for them with the adapter.
std::mutex listsMutex;
std::set<HDEVINFO> adapterLists;

bool isAdapterList(HDEVINFO list) {
    const std::lock_guard lock(listsMutex);
    return adapterLists.count(list) != 0;
}

bool isHidInterfaces(const GUID* classGuid, DWORD flags) {
    return classGuid != nullptr && (flags & DIGCF_DEVICEINTERFACE) != 0 &&
           IsEqualGUID(*classGuid, zmu::stand_in::kHidInterfaceClass);
}

}  // namespace

extern "C" {

HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent,
                                     DWORD flags) {
    if (isHidInterfaces(classGuid, flags)) {
        const auto create = wineOwn(&SetupDiCreateDeviceInfoList, "SetupDiCreateDeviceInfoList");
        const HDEVINFO list = create != nullptr ? create(classGuid, parent) : INVALID_HANDLE_VALUE;
        if (list != INVALID_HANDLE_VALUE) {
            const std::lock_guard lock(listsMutex);
            adapterLists.insert(list);
        }
        return list;
    }
    const auto own = wineOwn(&SetupDiGetClassDevsW, "SetupDiGetClassDevsW");
    return own != nullptr ? own(classGuid, enumerator, parent, flags) : INVALID_HANDLE_VALUE;
}

BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO list, PSP_DEVINFO_DATA device,
                                        const GUID* interfaceClass, DWORD index,
                                        PSP_DEVICE_INTERFACE_DATA data) {
    if (!isAdapterList(list)) {
        const auto own = wineOwn(&SetupDiEnumDeviceInterfaces, "SetupDiEnumDeviceInterfaces");
        return own != nullptr && own(list, device, interfaceClass, index, data);
    }
    if (data == nullptr || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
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

BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO list, PSP_DEVICE_INTERFACE_DATA data,
                                             PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail,
                                             DWORD detailSize, PDWORD requiredSize,
                                             PSP_DEVINFO_DATA device) {
    if (!isAdapterList(list)) {
        const auto own =
            wineOwn(&SetupDiGetDeviceInterfaceDetailW, "SetupDiGetDeviceInterfaceDetailW");
        return own != nullptr && own(list, data, detail, detailSize, requiredSize, device);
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
    {
        const std::lock_guard lock(listsMutex);
        adapterLists.erase(list);
    }
    const auto own = wineOwn(&SetupDiDestroyDeviceInfoList, "SetupDiDestroyDeviceInfoList");
    return own != nullptr && own(list);
}

}  // extern "C"
