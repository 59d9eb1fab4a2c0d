// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "storage/image_file.h"
#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

using NewCommand = ToolTest;

// Words are stored low byte first: bytes 00 80 give 0x8000. The casts to uint8_t come first
// because char may be signed, and 0x80 would otherwise widen to a negative number and set all the
// high bits.
std::uint16_t wordAt(const std::string& bytes, std::size_t byteOffset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[byteOffset]) |
                                      static_cast<std::uint8_t>(bytes[byteOffset + 1]) << 8);
}

TEST_F(NewCommand, WritesTheImageOfAFreshlyFormattedCassette) {
    const RunResult run = runTool({"new", path("fresh.zmu")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string file = readFile("fresh.zmu");
    // 80 zones of 4096 bytes, 2600 bytes of catalog, a 50-byte listing heading and 80 rows of 22
    // bytes make 332090.
    ASSERT_EQ(file.size(), 332090u);
    // The first, a middle and the last zone stand for all 80. Offsets are in bytes, so word n of a
    // zone is at base + 2 * n.
    for (int zone : {0, 41, 79}) {
        const std::size_t base = static_cast<std::size_t>(zone) * 4096;
        EXPECT_EQ(wordAt(file, base + 0), 0x8000);
        EXPECT_EQ(wordAt(file, base + 2 * 999 + 2), 0x8000);  // word 2000: no checksum
        EXPECT_EQ(wordAt(file, base + 2 * 2001), 0x0000);
        EXPECT_EQ(wordAt(file, base + 2 * 2005), 0x0000);
        EXPECT_EQ(wordAt(file, base + 2 * 2011), 0x0001);
        EXPECT_EQ(wordAt(file, base + 2 * 2023), 0x0001);
        EXPECT_EQ(wordAt(file, base + 2 * 2024), 0x0000);
    }
    // The catalog follows the zones at 80 * 4096 = 327680 and is all zero bytes while no zone has
    // a name.
    EXPECT_EQ(file.substr(327680, 2600), std::string(2600, '\0'));
    // 52 bytes take in the whole heading and the first two letters of the first row, which shows
    // that the rows follow directly.
    EXPECT_EQ(file.substr(330280, 52), "\r\n================== KATALOG ===================\r\nZo");
}

TEST_F(NewCommand, LeavesAnExistingFileAloneUnlessForced) {
    writeFile("old.zmu", "precious");
    const RunResult refused = runTool({"new", path("old.zmu")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find(path("old.zmu")), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(readFile("old.zmu"), "precious");

    const RunResult forced = runTool({"new", "--force", path("old.zmu")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    // The full image size shows that the old 8 bytes were replaced, not added to.
    EXPECT_EQ(readFile("old.zmu").size(), 332090u);
}

TEST_F(NewCommand, FolderThatDoesNotExistIsAFileError) {
    const RunResult run = runTool({"new", path("missing/new.zmu")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(path("missing/new.zmu")), std::string::npos) << run.err;
    // One line end means one error line, with no second message for the same failure.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

}  // namespace
}  // namespace zmu::tool::testing
