// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows calls the HID backend makes, gathered in one table so that the backend can be driven
// without a device: binding fills it from hid.dll, setupapi.dll and kernel32, tests fill it with
// their own functions.
#pragma once

// windows.h first: the others need its types.
#include <windows.h>

#include <hidsdi.h>
#include <setupapi.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "link/hid_backend.h"

namespace zmu {

// One pointer per entry point, named as Windows names it; nullptr for one that binding did not
// find. The backend never calls a nullptr: the operations that need it fail instead.
struct WinHidCalls {
    // hid.dll
    decltype(&::HidD_GetHidGuid) HidD_GetHidGuid = nullptr;
    decltype(&::HidD_GetAttributes) HidD_GetAttributes = nullptr;
    decltype(&::HidD_SetFeature) HidD_SetFeature = nullptr;
    decltype(&::HidD_GetFeature) HidD_GetFeature = nullptr;
    // setupapi.dll
    decltype(&::SetupDiGetClassDevsW) SetupDiGetClassDevsW = nullptr;
    decltype(&::SetupDiEnumDeviceInterfaces) SetupDiEnumDeviceInterfaces = nullptr;
    decltype(&::SetupDiGetDeviceInterfaceDetailW) SetupDiGetDeviceInterfaceDetailW = nullptr;
    decltype(&::SetupDiDestroyDeviceInfoList) SetupDiDestroyDeviceInfoList = nullptr;
    // kernel32.dll
    decltype(&::CreateFileW) CreateFileW = nullptr;
    decltype(&::CloseHandle) CloseHandle = nullptr;
};

// A loaded library, unloaded when the last copy goes.
using LoadedLibrary = std::shared_ptr<std::remove_pointer_t<HMODULE>>;

struct WinHidBinding {
    bool moduleLoaded = false;  // the HID library itself was loaded
    WinHidCalls calls;
    std::vector<LoadedLibrary> libraries;  // kept loaded as long as the calls may be made
};

// Binds the table once, when the backend's load() is first called.
using WinHidBinder = std::function<WinHidBinding()>;

// Loads hidLibraryName and setupapi.dll from the system folder and looks every entry point up in
// them.
WinHidBinding bindWinHidLibraries(const std::wstring& hidLibraryName);

std::unique_ptr<HidBackend> makeWinHidBackend(WinHidBinder bind);

}  // namespace zmu
