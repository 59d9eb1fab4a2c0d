// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/child_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the running test program again with one test selected and passes the child its part
// through the environment. The parent sets the variable just before the start and clears it just
// after, so only the child sees it. The test calls childPart first to learn which side it is on,
// and the parent then calls runChildTest.
extern char** environ;
#endif

namespace zmu::test {

namespace {

// The Windows branch spells this name again as a wide literal; the two must stay equal.
constexpr char kPartVariable[] = "ZMU_CHILD_PART";

}  // namespace

std::string childPart() {
    // Unset and empty look the same, so a child given an empty part would take itself for the
    // parent.
    const char* part = std::getenv(kPartVariable);
    return part != nullptr ? part : "";
}

std::string currentTestName() {
    // There is no current test outside a running one, so call this only from inside a test.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

#ifdef _WIN32

int runChildTest(const std::string& test, const std::string& part) {
    std::wstring program(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), MAX_PATH);
    program.resize(length);
    const std::wstring filter(test.begin(), test.end());  // test names are ASCII
    std::wstring commandLine = L"\"" + program + L"\" --gtest_filter=" + filter;
    const std::wstring partValue(part.begin(), part.end());
    SetEnvironmentVariableW(L"ZMU_CHILD_PART", partValue.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // The null environment argument makes the child inherit the variable set above. CreateProcessW
    // may write to the command line, hence the mutable buffer.
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                        FALSE, 0, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableW(L"ZMU_CHILD_PART", nullptr);
    if (started == 0) {
        return -1;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return static_cast<int>(status);
}

#else

int runChildTest(const std::string& test, const std::string& part) {
    const std::string filter = "--gtest_filter=" + test;
    std::string program = "/proc/self/exe";
    char* const argv[] = {program.data(), const_cast<char*>(filter.c_str()), nullptr};
    ::setenv(kPartVariable, part.c_str(), 1);
    pid_t child = -1;
    const int failed = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
    ::unsetenv(kPartVariable);
    if (failed != 0) {
        return -1;
    }
    int status = 0;
    // A child killed by a signal also gives -1, the same as one that did not start.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

#endif

}  // namespace zmu::test
