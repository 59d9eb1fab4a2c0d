// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <iostream>
#include <system_error>

#include "link/library_search.h"
#include "tools/zmutool/commands.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Images and extracts pass through standard input and output byte for byte: no CR before each
// LF, no end at a Ctrl+Z. A console shows the UTF-8 messages as UTF-8.
void useBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

}  // namespace
#endif

int main(int argc, char** argv) {
    zmu::limitLibrarySearch();
#ifdef _WIN32
    useBinaryStandardStreams();
#endif
    std::ios::sync_with_stdio(false);
    errno = 0;
    const zmu::tool::Args args(argv + 1, argv + argc);
    const int status = zmu::tool::runZmutool(args, zmu::tool::Io{std::cout, std::cerr, &std::cin});
    std::cout.flush();
    // Output that did not arrive (a full disk, a closed pipe) must not look like success; the
    // failed write left its reason in errno. A command that failed has said why already.
    if (!std::cout && status != 2) {
        const int error = errno;
        std::cerr << "zmutool: standard output: cannot be written"
                  << (error != 0 ? " (" + std::generic_category().message(error) + ")" : "")
                  << '\n';
        return 2;
    }
    return status;
}
