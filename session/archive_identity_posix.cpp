// SPDX-License-Identifier: GPL-3.0-or-later
// The PC's and the user's names on POSIX: the host name and the login name.
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "session/archive_recorder.h"

namespace zmu {

RecorderIdentity identityOfThisProgram(const std::string& program) {
    RecorderIdentity identity{program, "", ""};
    std::array<char, 256> host{};
    if (::gethostname(host.data(), host.size() - 1) == 0) {
        identity.pc = host.data();
    }
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') {
        identity.user = user;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr) {
        identity.user = entry->pw_name;
    }
    return identity;
}

}  // namespace zmu
