// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/system_description.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

namespace zmu {

#ifdef _WIN32

// Builds one line naming the running system, from ntdll's answer on Windows and from uname
// elsewhere; the preprocessor keeps one of the two bodies. Each falls back to a fixed text when
// the system gives no answer, so a caller always has something to print.
std::string operatingSystemDescription() {
    // GetVersionEx answers as the manifest allows; ntdll's RtlGetVersion tells the truth.
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    // The size tells the callee which structure it was handed, so it has to be set before the
    // call.
    info.dwOSVersionInfoSize = sizeof(info);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto getVersion =
        ntdll != nullptr ? reinterpret_cast<RtlGetVersion>(
                               reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")))
                         : nullptr;
    // An NTSTATUS of 0 is success.
    if (getVersion == nullptr || getVersion(&info) != 0) {
        return "Windows (version unknown)";
    }
    return "Windows " + std::to_string(info.dwMajorVersion) + "." +
           std::to_string(info.dwMinorVersion) + " build " + std::to_string(info.dwBuildNumber);
}

#else

std::string operatingSystemDescription() {
    utsname names{};
    if (uname(&names) != 0) {
        return "unknown";
    }
    return std::string(names.sysname) + " " + names.release + " " + names.version + " " +
           names.machine;
}

#endif

}  // namespace zmu
