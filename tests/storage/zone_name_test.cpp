#include "storage/zone_name.h"

#include <gtest/gtest.h>

namespace zmu {
namespace {

struct NameCase {
    const char* fileName;
    const char* zoneName;
};

class ZoneNameFromFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ZoneNameFromFileName, DropsFolderAndExtension) {
    EXPECT_EQ(zoneNameFromFileName(GetParam().fileName), GetParam().zoneName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneNameFromFileName,
    ::testing::Values(
        NameCase{"D:\\NC\\VAL12.TXT", "VAL12"}, NameCase{"/home/op/2024_03_05.zmu", "2024_03_05"},
        NameCase{"VAL12.TXT", "VAL12"}, NameCase{"A.T", "A.T"},  // three bytes stay whole
        NameCase{"AB.T", ""},                                    // exactly four give nothing
        NameCase{"", ""}, NameCase{"C:VAL.TXT", "VAL"},          // a drive letter without a folder
        NameCase{"/a/b\\c:PART.txt", "PART"}, NameCase{"dir/", ""},
        NameCase{"prog", ""},  // no extension: the last four bytes all the same
        NameCase{"program", "pro"}, NameCase{"\xC2\xC0\xCB.TXT", "\xC2\xC0\xCB"}));

}  // namespace
}  // namespace zmu
