// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_fixture.h"

#include <sstream>

#include "storage/file_io.h"
#include "tools/zmutool/commands.h"

namespace zmu::tool::testing {

// Both streams go to strings in this process, so a test can compare the exit status, output and
// errors of one call without a shell or files.
RunResult runTool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    RunResult result;
    result.exitCode = runZmutool(args, Io{out, err});
    result.out = out.str();
    result.err = err.str();
    return result;
}

std::string sampleProgramText() {
    // The round trip test compares extract's output with this text byte for byte, so the spaces
    // around each frame and the CR LF count.
    return "%0\r\n"
           " N0   T1 \r\n"
           " N1   S500 \r\n"
           " N2   M3 \r\n"
           " N10   #Z17400 \r\n"
           " N12   U4200 \r\n"
           " N15   G77 X3100 Z-11000 F35 P100 \r\n"
           " N22   Z1870 \r\n"
           " N24   W-250 \r\n"
           " N36   >Z1306 \r\n"
           " N202   M30 \r\n"
           "^\r\n";
}

std::string ToolTest::writeFile(const std::string& name, const std::string& bytes) const {
    const std::string file = path(name);
    // EXPECT, since ASSERT cannot be used in a function that returns a value; the path is returned
    // even after a failure.
    EXPECT_TRUE(replaceFileAtomically(file, bytes));
    return file;
}

std::string ToolTest::readFile(const std::string& name) const {
    // Two reads of a missing file compare equal, both being "<missing>".
    return readWholeFile(path(name)).value_or("<missing>");
}

std::string ToolTest::writeImage(const std::string& name, const CassetteImage& image,
                                 const ZoneNames& listingNames) const {
    return writeFile(name, image.fileBytes(listingNames));
}

CassetteImage ToolTest::readImage(const std::string& name) const {
    std::optional<CassetteImage> image = CassetteImage::fromFileBytes(readFile(name));
    EXPECT_TRUE(image.has_value()) << name << " is shorter than an image";
    // After a failed read the test goes on with a default image instead of an exception.
    return image.value_or(CassetteImage());
}

}  // namespace zmu::tool::testing
