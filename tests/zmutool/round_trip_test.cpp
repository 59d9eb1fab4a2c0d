// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

using RoundTrip = ToolTest;

TEST_F(RoundTrip, PutExtractCheckAndPutAgainGiveTheSameFrames) {
    ASSERT_EQ(runTool({"new", path("c.zmu")}).exitCode, 0);
    const std::string program = writeFile("SAMPLE.TXT", sampleProgramText());
    ASSERT_EQ(runTool({"check", program}).exitCode, 0);
    const RunResult put = runTool({"put", path("c.zmu"), "112", program});
    ASSERT_EQ(put.exitCode, 0) << put.err;

    // The sentence view of the written zone is the text that went in.
    const RunResult extracted = runTool({"extract", path("c.zmu"), "112", "-o", path("back.txt")});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    EXPECT_EQ(readFile("back.txt"), sampleProgramText());

    // The all-frames view parses too, and writing it to another zone gives the same frames.
    const RunResult allFrames =
        runTool({"extract", path("c.zmu"), "112", "--all-frames", "-o", path("ALL.TXT")});
    ASSERT_EQ(allFrames.exitCode, 0) << allFrames.err;
    ASSERT_EQ(runTool({"check", path("ALL.TXT")}).exitCode, 0);
    ASSERT_EQ(runTool({"put", path("c.zmu"), "113", path("ALL.TXT")}).exitCode, 0);

    const CassetteImage image = readImage("c.zmu");
    EXPECT_TRUE(std::equal(image.zone(11).begin(), image.zone(11).end(), image.zone(12).begin()));
    EXPECT_EQ(image.names()[11], "SAMPLE");
    EXPECT_EQ(image.names()[12], "ALL");

    const RunResult list = runTool({"list", path("c.zmu")});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("\n112\tSAMPLE\tok\n113\tALL\tok\n"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace zmu::tool::testing
