// SPDX-License-Identifier: GPL-3.0-or-later
// A disk that fills up, for tests: while it lives, the process may write no file larger than the
// limit, and a write past it fails as on a full disk. On Linux it is the kernel's file size limit
// (SIGXFSZ ignored); Windows has none, and there the file functions' own limit for tests stands in.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include "storage/file_io.h"
#else
#include <sys/resource.h>

#include <csignal>
#endif

namespace zmu::test {

#ifdef _WIN32

class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uint64_t bytes) { setFileSizeLimitForTests(bytes); }
    ~FileSizeLimit() { setFileSizeLimitForTests(std::nullopt); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

#else

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

#endif

}  // namespace zmu::test
