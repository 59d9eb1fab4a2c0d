// SPDX-License-Identifier: GPL-3.0-or-later
// A library planted where a careless loader would take it: loaded by any process, it leaves a file
// named like itself with ".loaded" added, so a test sees that it was loaded even though nothing
// of it was called.
#include <windows.h>

#include <cwchar>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t mark[MAX_PATH + 16] = {};
        const DWORD length = GetModuleFileNameW(self, mark, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            std::wcscat(mark, L".loaded");
            const HANDLE file = CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
            }
        }
    }
    return TRUE;
}

// hid.dll's first entry point, so that a loader that took the plant would bind something of it.
extern "C" __declspec(dllexport) void __stdcall HidD_GetHidGuid(GUID* guid) {
    *guid = GUID{};
}
