// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <iostream>
#include <system_error>

#include <memory>
#include <optional>

#include "link/library_search.h"
#include "link/platform_hid_backend.h"
#include "tools/zmutool/archive_choice.h"
#include "tools/zmutool/commands.h"
#include "tools/zmutool/emulated_adapter.h"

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
    zmu::tool::Io io{std::cout, std::cerr, &std::cin};
    io.archiveFolder = zmu::tool::defaultArchiveFolder();
    io.cacheFolder = zmu::tool::defaultCacheFolder();
    // The platform's adapter, or the emulator for demonstrations; made for a device command only.
    std::unique_ptr<zmu::tool::EmulatedAdapter> emulated;
    std::unique_ptr<zmu::HidBackend> backend;
    const zmu::tool::AdapterSeam adapter = [&](std::string& problem) -> zmu::HidBackend* {
        if (!backend) {
            if (auto fromEnvironment = zmu::tool::EmulatedAdapter::fromEnvironment(problem)) {
                emulated = std::move(*fromEnvironment);
                backend = emulated ? emulated->takeBackend() : nullptr;
            } else {
                backend = zmu::makePlatformHidBackend();
            }
        }
        return backend.get();
    };
    int status = zmu::tool::runZmutool(args, io, adapter);
    // The emulated cassette's image file gets what the command changed on it.
    std::string problem;
    if (emulated && !emulated->keepChanges(problem)) {
        zmu::tool::reportError(io, 2, "", problem);
        status = status == 0 ? 2 : status;
    }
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
