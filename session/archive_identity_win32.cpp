// SPDX-License-Identifier: GPL-3.0-or-later
// The PC's and the user's names on Windows, from the environment every session sets.
#include <windows.h>

#include "session/archive_recorder.h"

namespace zmu {

namespace {

std::string environmentUtf8(const wchar_t* name) {
    wchar_t value[512];
    const DWORD length = GetEnvironmentVariableW(name, value, 512);
    if (length == 0 || length >= 512) {
        return "";
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, value, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value, static_cast<int>(length), text.data(), size, nullptr,
                        nullptr);
    return text;
}

}  // namespace

RecorderIdentity identityOfThisProgram(const std::string& program) {
    return RecorderIdentity{program, environmentUtf8(L"COMPUTERNAME"),
                            environmentUtf8(L"USERNAME")};
}

}  // namespace zmu
