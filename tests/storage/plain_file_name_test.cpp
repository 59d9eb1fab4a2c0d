// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/plain_file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zmu {
namespace {

// Checks that plainFileName turns a Windows-1251 program name into a UTF-8 file name that stays
// inside its folder. Each case is compared with the expected name and then joined to a folder,
// where std::filesystem must see a single leaf. In the cases, separators, control characters,
// leading dots and outer spaces each become one underscore, while a reserved device name gets one
// put in front.
struct PlainNameCase {
    std::string cp1251Name;
    std::string fileName;
};

class PlainFileName : public ::testing::TestWithParam<PlainNameCase> {};

TEST_P(PlainFileName, NamesAFileInsideItsFolder) {
    const std::string file = plainFileName(GetParam().cp1251Name);
    EXPECT_EQ(file, GetParam().fileName);
    // An empty name gives an empty result, which names no file to look for in the folder.
    if (!file.empty()) {
        const std::filesystem::path folder("programs");
        const std::filesystem::path path = folder / std::filesystem::u8path(file);
        // A separator left in the name would move the parent: programs/a/b has the parent
        // programs/a.
        EXPECT_EQ(path.parent_path(), folder);
        // u8string() holds char8_t, so its bytes are copied into a std::string for the comparison.
        const std::u8string leaf = path.filename().u8string();
        EXPECT_EQ(std::string(leaf.begin(), leaf.end()), file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainFileName,
    ::testing::Values(PlainNameCase{"VAL12", "VAL12"}, PlainNameCase{"", ""},
                      PlainNameCase{"\xC2\xC0\xCB 12", "ВАЛ 12"},
                      PlainNameCase{"../EVIL", "___EVIL"}, PlainNameCase{"..", "__"},
                      PlainNameCase{".", "_"}, PlainNameCase{"...x", "___x"},
                      PlainNameCase{"/etc/passwd", "_etc_passwd"}, PlainNameCase{"a\\b:c", "a_b_c"},
                      PlainNameCase{"a<b>c\"d|e?f*g", "a_b_c_d_e_f_g"},
                      PlainNameCase{"x\ny\tz\x7F", "x_y_z_"}, PlainNameCase{"x\x1A\xA6", "x__"},
                      PlainNameCase{"VAL. ", "VAL__"}, PlainNameCase{" VAL", "_VAL"},
                      PlainNameCase{"CON", "_CON"}, PlainNameCase{"con.txt", "_con.txt"},
                      PlainNameCase{"NUL", "_NUL"}, PlainNameCase{"Com1", "_Com1"},
                      PlainNameCase{"LPT9.x", "_LPT9.x"}, PlainNameCase{"COM0", "COM0"},
                      PlainNameCase{"CONSOLE", "CONSOLE"}, PlainNameCase{"AUX1", "AUX1"}));

}  // namespace
}  // namespace zmu
