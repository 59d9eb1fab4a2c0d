// SPDX-License-Identifier: GPL-3.0-or-later
// What the stand-in hid.dll and setupapi.dll agree on: the one HID interface they show, the
// adapter, whose device path is an empty file (CreateFileW opens it as it opens a device).
#pragma once

#include <windows.h>

#include <string>

namespace zmu::stand_in {

// GUID_DEVINTERFACE_HID: the interface class the programs ask HidD_GetHidGuid for.
inline constexpr GUID kHidInterfaceClass{
    0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// The adapter's interface path, named as Windows names a HID interface, in the user's temporary
// folder; the file is made when first asked for.
inline std::wstring adapterPath() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring path =
        std::wstring(folder) +
        L"hid#vid_0483&pid_5711#zmu-stand-in#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return path;
}

}  // namespace zmu::stand_in
