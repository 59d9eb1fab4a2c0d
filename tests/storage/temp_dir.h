// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of its own for one test, removed with everything in it afterwards. Its name is new
// (made with create_directory, which refuses a name that exists), so parallel runs never share it.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "storage/utf8_path.h"

namespace zmu::testing {

class TempDir {
  public:
    explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::filesystem::path candidate =
                base / ("zmu-test-" + std::to_string(random()) + "-" + std::to_string(attempt));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                path_ = candidate;
            }
        }
        if (path_.empty()) {
            ADD_FAILURE() << "cannot make a temporary folder in " << base;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The UTF-8 path of a file in the folder; name is UTF-8 too.
    std::string file(const std::string& name) const {
        return utf8FromPath(path_ / pathFromUtf8(name));
    }

  private:
    std::filesystem::path path_;
};

}  // namespace zmu::testing
