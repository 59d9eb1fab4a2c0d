// SPDX-License-Identifier: GPL-3.0-or-later
// extract, dump and device read show a zone as the window's zone read does, the note on frames
// whose sentence view would not give them back included: written back without --force, such a
// text is refused, and the zone cannot change unnoticed.
#include "device_fixture.h"
#include "storage/file_io.h"

namespace zmu::tool::testing {
namespace {

using ZoneReadViews = DeviceTest;

TEST_F(ZoneReadViews, ExtractDumpAndDeviceReadGiveTheWindowsBytesWithTheNote) {
    writeImage("c.zmu", CassetteImage::formatted());
    // The space before the comment chains T1 to an empty frame that the sentence view leaves
    // out.
    const RunResult made = runTool({"put", "-f", path("c.zmu"), "105",
                                    writeFile("SLIP.TXT", "N0 T1 (ROUGH)\r\nN1 T1S800\r\n")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    insertImage(readImage("c.zmu"));

    const RunResult extracted = runTool({"extract", path("c.zmu"), "105"});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    const RunResult dumped = runTool({"dump", path("c.zmu"), path("dump")});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    const RunResult read = runWithAdapter({"device", "read", "105"});
    ASSERT_EQ(read.exitCode, 0) << read.err;

    EXPECT_EQ(extracted.out.substr(0, 6), "%0\r\n%!") << extracted.out;
    EXPECT_EQ(read.out, extracted.out);
    ASSERT_FALSE(dumped.out.empty());  // the one file written, named on its line
    const std::string dumpedFile = dumped.out.substr(0, dumped.out.size() - 1);
    EXPECT_EQ(readWholeFile(dumpedFile).value_or("<missing>"), extracted.out);

    // All frames: no note, the same bytes from the file and the cassette.
    const RunResult allFromFile = runTool({"extract", path("c.zmu"), "105", "--all-frames"});
    const RunResult allFromCassette = runWithAdapter({"device", "read", "105", "--all-frames"});
    EXPECT_EQ(allFromFile.out.find("%!"), std::string::npos) << allFromFile.out;
    EXPECT_EQ(allFromCassette.out, allFromFile.out);

    // Written back as it is, the text is refused for the note's warning; the zone stays.
    const std::string before = readFile("c.zmu");
    const RunResult back = runTool(
        {"put", path("c.zmu"), "106", writeFile("BACK.TXT", extracted.out), "--name", "RT"});
    EXPECT_EQ(back.exitCode, 1);
    EXPECT_NE(back.err.find("BACK.TXT:2:"), std::string::npos) << back.err;
    EXPECT_NE(back.err.find("zone 106 left as it was (--force"), std::string::npos) << back.err;
    EXPECT_EQ(readFile("c.zmu"), before);
}

}  // namespace
}  // namespace zmu::tool::testing
