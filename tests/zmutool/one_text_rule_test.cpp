// SPDX-License-Identifier: GPL-3.0-or-later
// put (a cassette in an image file) and device write (the cassette in the adapter) judge a text
// alike: the same lines on standard output, the same error lines, the same exit status, and the
// same zone afterwards.
#include "device_fixture.h"

namespace zmu::tool::testing {
namespace {

struct TextCase {
    const char* label;
    std::string text;
    bool force = false;
    int exitCode = 0;
    // A piece of the error line; "" when the write succeeds (warnings may still be told).
    std::string refusal;
};

class OneTextRule : public DeviceTest, public ::testing::WithParamInterface<TextCase> {};

CassetteImage namedCassette() {
    CassetteImage image = CassetteImage::formatted();
    ZoneNames names;
    names[4] = "OLD";
    image.setNames(names);
    return image;
}

TEST_P(OneTextRule, PutAndDeviceWriteAnswerTheSame) {
    const TextCase& given = GetParam();
    writeImage("c.zmu", namedCassette());
    insertImage(namedCassette());
    const std::string text = writeFile("VAL12.TXT", given.text);
    std::vector<std::string> put{"put", path("c.zmu"), "105", text};
    std::vector<std::string> write{"device", "write", "105", text, "--no-verify"};
    if (given.force) {
        put.push_back("-f");
        write.push_back("--force");
    }
    const RunResult byPut = runTool(put);
    const RunResult byWrite = runWithAdapter(write);

    EXPECT_EQ(byPut.exitCode, given.exitCode) << byPut.err;
    EXPECT_EQ(byWrite.exitCode, byPut.exitCode) << byWrite.err;
    EXPECT_EQ(byWrite.out, byPut.out);
    EXPECT_EQ(byWrite.err, byPut.err);
    if (given.refusal.empty()) {
        EXPECT_EQ(byPut.err.find("zmutool: "), std::string::npos) << byPut.err;
    } else {
        EXPECT_NE(byPut.err.find(given.refusal), std::string::npos) << byPut.err;
        EXPECT_NE(byPut.err.find("zone 105 left as it was"), std::string::npos) << byPut.err;
    }
    const CassetteImage image = readImage("c.zmu");
    const CassetteImage onCassette = cassette();
    const auto inFile = image.zone(4);
    const auto inAdapter = onCassette.zone(4);
    EXPECT_TRUE(std::equal(inFile.begin(), inFile.end(), inAdapter.begin()));
    EXPECT_EQ(image.names()[4], onCassette.names()[4]);
    EXPECT_EQ(image.names()[4], "OLD");  // a named zone keeps its name, written or not
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OneTextRule,
    ::testing::Values(
        TextCase{"Clean", "N0 G77\r\nN1 X1\r\nN2 M30\r\n", false, 0, ""},
        TextCase{"Warned", "N0 T1 (ROUGH)\r\nN1 T1S800\r\n", false, 1, "has 3 warnings"},
        TextCase{"WarnedAndForced", "N0 T1 (ROUGH)\r\nN1 T1S800\r\n", true, 0, ""},
        TextCase{"Error", "X2000.5 Z7\r\n", false, 1, "the program text does not parse"},
        TextCase{"ReportLine", "N0 X1\r\nKatalog - OK\r\n", true, 1, "holds the report line"},
        TextCase{"BadFrameNumber", "N1A X1\r\n", false, 1, "is not a valid integer value"}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace zmu::tool::testing
