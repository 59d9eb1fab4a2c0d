// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/buffers.h"
#include "storage/zone_image.h"
#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

using ExtractCommand = ToolTest;

// Zone 107 holds G77 X5 as one sentence at frame 3, then M30 at frame 4.
CassetteImage imageWithProgram() {
    CassetteImage image = CassetteImage::formatted();
    // Index 6 is label 107. Frame n lies in words 2n and 2n+1, so words 6 and 7 are frame 3.
    auto zone = image.zone(6);
    // The top bit closes a sentence: 0x8300 would be a G77 standing alone, while 0x0300 joins the
    // next frame to it.
    zone[6] = 0x0300;  // G77, sentence goes on
    zone[7] = 0x0077;
    zone[8] = 0x8100;  // X5
    zone[9] = 0x0005;
    zone[10] = 0x8400;  // M30
    zone[11] = 0x0030;
    return image;
}

TEST_F(ExtractCommand, WritesTheSentenceViewToStandardOutputAsCrLfLines) {
    writeImage("c.zmu", imageWithProgram());
    const RunResult run = runTool({"extract", path("c.zmu"), "107"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Empty frames are left out, and a sentence carries the number of its first frame. X5 in frame
    // 4 therefore shares the N3 line, and M30 in words 10 and 11 shows as N5.
    EXPECT_EQ(run.out, "%0\r\n N3   G77 X5 \r\n N5   M30 \r\n^\r\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ExtractCommand, AllFramesViewShowsEveryFrameToAFile) {
    writeImage("c.zmu", imageWithProgram());
    const RunResult run =
        runTool({"extract", "--all-frames", path("c.zmu"), "107", "-o", path("z.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string text = readFile("z.txt");
    EXPECT_TRUE(
        text.starts_with("%0\r\n N0    \r\n N1    \r\n N2    \r\n N3   G77* \r\n N4   X5 \r\n"
                         " N5   M30 \r\n N6    \r\n"))
        << text.substr(0, 120);
    // The zone's 1000 frames run from N0 to N999, each on its own line even when empty.
    EXPECT_TRUE(text.ends_with(" N999    \r\n^\r\n"));
}

TEST_F(ExtractCommand, RefusesToWriteTheTextOverTheImage) {
    const std::string image = writeImage("c.zmu", imageWithProgram());
    const std::string before = readFile("c.zmu");
    // Input and output are the same path, so the check has to come before the output is replaced,
    // or the cassette would be lost.
    const RunResult run = runTool({"extract", image, "107", "-o", image});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(image), std::string::npos) << run.err;
    EXPECT_EQ(readFile("c.zmu"), before);
}

}  // namespace
}  // namespace zmu::tool::testing
