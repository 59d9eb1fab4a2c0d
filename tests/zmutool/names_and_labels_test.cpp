// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tools/zmutool/dump_file_name.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {
namespace {

// zone is the index counted from 0, or nullopt when the label must be refused.
struct LabelCase {
    const char* label;
    std::optional<int> zone;
};

class ZoneFromLabel : public ::testing::TestWithParam<LabelCase> {};

// A label is the index plus 101, so 105 gives 4. Number parsers in the standard library often skip
// leading blanks and accept a sign; " 105" and "+105" must be refused all the same, and a number
// too large for int must give nullopt rather than wrap into the range.
TEST_P(ZoneFromLabel, AcceptsOnlyTheZoneListsLabels) {
    EXPECT_EQ(zoneFromLabel(GetParam().label), GetParam().zone) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneFromLabel,
    ::testing::Values(LabelCase{"101", 0}, LabelCase{"105", 4}, LabelCase{"180", 79},
                      LabelCase{"100", std::nullopt}, LabelCase{"181", std::nullopt},
                      LabelCase{"1", std::nullopt}, LabelCase{"0", std::nullopt},
                      LabelCase{"", std::nullopt}, LabelCase{"10a", std::nullopt},
                      LabelCase{"+105", std::nullopt}, LabelCase{"-101", std::nullopt},
                      LabelCase{" 105", std::nullopt}, LabelCase{"99999999999999", std::nullopt}));

TEST(LabelOfZone, IsTheZoneListsLabel) {
    EXPECT_EQ(labelOfZone(0), "101");
    EXPECT_EQ(labelOfZone(79), "180");
}

// The name goes in as Windows-1251 bytes, as the catalog holds it, and the file name comes out in
// UTF-8.
struct DumpNameCase {
    int zone;
    std::string cp1251Name;
    std::string fileName;
};

class DumpFileName : public ::testing::TestWithParam<DumpNameCase> {};

TEST_P(DumpFileName, LabelAndSafeName) {
    EXPECT_EQ(dumpFileName(GetParam().zone, GetParam().cp1251Name), GetParam().fileName);
}

// Each unwanted character becomes one underscore, without merging: the five in ?"<>| give five.
// Dots, spaces and Cyrillic letters stay, while control bytes and 0xA6 are replaced. With the
// slashes gone, "../../etc/passwd" is a single file name and cannot lead out of the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, DumpFileName,
    ::testing::Values(DumpNameCase{4, "VAL12", "105_VAL12.txt"}, DumpNameCase{0, "", "101.txt"},
                      DumpNameCase{79, "../../etc/passwd", "180_.._.._etc_passwd.txt"},
                      DumpNameCase{9, "a b/c\\d:e*f?\"<>|", "110_a b_c_d_e_f_____.txt"},
                      DumpNameCase{10, "\xC2\xC0\xCB \xB8\xE6", "111_ВАЛ ёж.txt"},
                      DumpNameCase{11, "x\x1A\x7F\xA6", "112_x___.txt"}));

}  // namespace
}  // namespace zmu::tool
