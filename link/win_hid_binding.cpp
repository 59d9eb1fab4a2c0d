// SPDX-License-Identifier: GPL-3.0-or-later
// Filling the table of Windows calls from the libraries themselves, at run time: a machine without
// hid.dll still starts the program, whose link then shows as down.
#include "link/win_hid_calls.h"

namespace zmu {

namespace {

// From the system folder only: hid.dll is not one of the libraries Windows always takes from there,
// so by name alone a file of that name beside the program, or in the current folder, would win.
LoadedLibrary loadLibrary(const wchar_t* name) {
    const HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        return nullptr;
    }
    return LoadedLibrary(module, [](HMODULE loaded) { FreeLibrary(loaded); });
}

template <typename Function>
void bind(const LoadedLibrary& library, Function*& entry, const char* name) {
    // GetProcAddress hands every export out as one pointer type; the table gives each its own.
    entry = library ? reinterpret_cast<Function*>(
                          reinterpret_cast<void (*)()>(GetProcAddress(library.get(), name)))
                    : nullptr;
}

}  // namespace

WinHidBinding bindWinHidLibraries(const std::wstring& hidLibraryName) {
    WinHidBinding binding;
    const LoadedLibrary hid = loadLibrary(hidLibraryName.c_str());
    const LoadedLibrary setupApi = loadLibrary(L"setupapi.dll");
    binding.moduleLoaded = hid != nullptr;

    WinHidCalls& calls = binding.calls;
    bind(hid, calls.HidD_GetHidGuid, "HidD_GetHidGuid");
    bind(hid, calls.HidD_GetAttributes, "HidD_GetAttributes");
    bind(hid, calls.HidD_SetFeature, "HidD_SetFeature");
    bind(hid, calls.HidD_GetFeature, "HidD_GetFeature");
    bind(setupApi, calls.SetupDiGetClassDevsW, "SetupDiGetClassDevsW");
    bind(setupApi, calls.SetupDiEnumDeviceInterfaces, "SetupDiEnumDeviceInterfaces");
    bind(setupApi, calls.SetupDiGetDeviceInterfaceDetailW, "SetupDiGetDeviceInterfaceDetailW");
    bind(setupApi, calls.SetupDiDestroyDeviceInfoList, "SetupDiDestroyDeviceInfoList");
    // kernel32 is loaded in every process.
    calls.CreateFileW = &::CreateFileW;
    calls.CloseHandle = &::CloseHandle;

    for (const LoadedLibrary& library : {hid, setupApi}) {
        if (library) {
            binding.libraries.push_back(library);
        }
    }
    return binding;
}

}  // namespace zmu
