// SPDX-License-Identifier: GPL-3.0-or-later
// Runs zmutool's commands in-process on files in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/cassette_image.h"
#include "tests/storage/temp_dir.h"

namespace zmu::tool::testing {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

RunResult runTool(const std::vector<std::string>& args);

// Program text as a zone read shows it in sentence view (Windows-1251, CR LF).
std::string sampleProgramText();

class ToolTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    std::string writeFile(const std::string& name, const std::string& bytes) const;
    std::string readFile(const std::string& name) const;
    // An image of a formatted cassette written as the save command writes it.
    std::string writeImage(const std::string& name, const CassetteImage& image,
                           const ZoneNames& listingNames) const;
    std::string writeImage(const std::string& name, const CassetteImage& image) const {
        return writeImage(name, image, image.names());
    }
    CassetteImage readImage(const std::string& name) const;

  private:
    zmu::testing::TempDir dir_;
};

}  // namespace zmu::tool::testing
