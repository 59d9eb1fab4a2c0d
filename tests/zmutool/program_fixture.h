// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built zmutool as a shell runs it, on files in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/storage/temp_dir.h"

namespace zmu::tool::testing {

// The built program's path, as this platform names it.
std::string programPath();

class Program : public ::testing::Test {
  protected:
    // Runs zmutool with the given arguments (already quoted for the shell), standard output and
    // standard error to files of this test; returns the exit status. shellPrefix comes before the
    // program (a limit, another user), shellSuffix after the redirections (standard input).
    int run(const std::string& arguments, const std::string& shellPrefix = "",
            const std::string& shellSuffix = "");
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes);

  private:
    zmu::testing::TempDir dir_;
};

}  // namespace zmu::tool::testing
