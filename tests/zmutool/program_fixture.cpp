// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>

#include "storage/file_io.h"
#include "storage/utf8_path.h"

namespace zmu::tool::testing {

namespace {

#ifdef _WIN32
// std::system gives the exit status itself; a crash is an exception code above 0xC0000000.
bool exitedNormally(int status) {
    return static_cast<unsigned>(status) < 0xC0000000u;
}
int exitStatus(int status) {
    return status;
}
#else
bool exitedNormally(int status) {
    return WIFEXITED(status);
}
int exitStatus(int status) {
    return WEXITSTATUS(status);
}
#endif

}  // namespace

#ifdef _WIN32
// The program beside this test program's folder, as Windows names it (the build's own path is a
// Linux one under wine).
std::string programPath() {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    return utf8FromPath(std::filesystem::path(self).parent_path() /
                        pathFromUtf8(ZMUTOOL_PROGRAM_FROM_TESTS));
}
#else
std::string programPath() {
    return ZMUTOOL_PROGRAM;
}
#endif

int Program::run(const std::string& arguments, const std::string& shellPrefix,
                 const std::string& shellSuffix) {
    const std::string command = shellPrefix + programPath() + " " + arguments + " >" +
                                file("stdout") + " 2>" + file("stderr") + shellSuffix;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(exitedNormally(status)) << command;  // never a crash
    return exitStatus(status);
}

std::string Program::read(const std::string& name) const {
    return readWholeFile(file(name)).value_or("<missing>");
}

void Program::write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(replaceFileAtomically(file(name), bytes));
}

}  // namespace zmu::tool::testing
