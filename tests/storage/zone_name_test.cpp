// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/zone_name.h"

#include <gtest/gtest.h>

#include "codec/cp1251.h"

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

namespace zmu {
namespace {

struct ControlCase {
    std::string name;
    std::string controls;  // what controlCharactersIn finds
    std::string shown;     // what escapeControlCharacters gives
};

class NameControls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(NameControls, AreFoundOnceEachAndShownEscaped) {
    EXPECT_EQ(controlCharactersIn(GetParam().name), GetParam().controls);
    EXPECT_EQ(escapeControlCharacters(GetParam().name), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameControls,
    ::testing::Values(
        ControlCase{"VAL12", "", "VAL12"},
        // Windows-1251 letters and signs, space and backslash are no controls. The undefined 0x98
        // is none either, but it decodes to a C1 control and is shown escaped.
        ControlCase{"\xC2\xC0\xCB 12 \\ \x98\xFF", "", "\xC2\xC0\xCB 12 \\ \\x98\xFF"},
        // UTF-8 Cyrillic: no byte of a sequence is a control.
        ControlCase{"\xD0\x92\xD0\x90\xD0\x9B", "", "\xD0\x92\xD0\x90\xD0\x9B"},
        ControlCase{"A\r\nZone - 81", "\r\n", "A\\x0D\\x0AZone - 81"},
        ControlCase{"\nX\n\tY\n", "\n\t", "\\x0AX\\x0A\\x09Y\\x0A"},
        ControlCase{std::string("A\0B\x1B\x7F", 5), std::string("\0\x1B\x7F", 3),
                    "A\\x00B\\x1B\\x7F"},
        ControlCase{"\x1A\x1F", "\x1A\x1F", "\\x1A\\x1F"}, ControlCase{"", "", ""}));

}  // namespace
}  // namespace zmu

namespace zmu {
namespace {

struct NameRuleCase {
    std::string utf8Name;
    std::string lacking;  // what charactersCp1251Lacks gives
    std::string problem;  // what zoneNameProblem gives
};

class NameRule : public ::testing::TestWithParam<NameRuleCase> {};

TEST_P(NameRule, RefusesWhatTheCassetteCannotKeep) {
    EXPECT_EQ(charactersCp1251Lacks(GetParam().utf8Name), GetParam().lacking);
    EXPECT_EQ(zoneNameProblem(GetParam().utf8Name), GetParam().problem);
}

const std::string kControls =
    "A program name may not hold line ends, tabs or other control characters.";
const std::string kLacking = "The cassette cannot store these characters of the name: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, NameRule,
    ::testing::Values(
        NameRuleCase{"VAL12", "", ""}, NameRuleCase{"", "", ""},
        // Cyrillic, the numero sign and the euro sign are all in the code page.
        NameRuleCase{"Вал №2 €", "", ""},
        // Each missing character once, in order, a multi-byte one whole.
        NameRuleCase{"A\xE2\x9C\x93"
                     "B\xE2\x9C\x93"
                     "C\xF0\x9F\x98\x80",
                     "\xE2\x9C\x93 \xF0\x9F\x98\x80", kLacking + "\xE2\x9C\x93 \xF0\x9F\x98\x80"},
        NameRuleCase{"\xE4\xB8\xAD", "\xE4\xB8\xAD", kLacking + "\xE4\xB8\xAD"},
        // Control characters are named first: a line end would break the catalog's listing.
        NameRuleCase{"A\r\nB", "", kControls}, NameRuleCase{"A\tB", "", kControls},
        NameRuleCase{"X\x7F", "", kControls},
        NameRuleCase{"\xE2\x9C\x93\n", "\xE2\x9C\x93", kControls},
        // U+001A converts to itself: it is a control character, not a missing one.
        NameRuleCase{"A\x1A", "", kControls},
        // U+0098 would be stored as 0x98, the byte the code page leaves undefined; it is shown
        // escaped, as a C1 control.
        NameRuleCase{"A\xC2\x98", "\\x98", kLacking + "\\x98"},
        // An overlong form is no character: each of its bytes is shown by itself.
        NameRuleCase{"A\xC0\xAF", "\\xC0 \\xAF", kLacking + "\\xC0 \\xAF"}));

}  // namespace
}  // namespace zmu

namespace zmu {
namespace {

struct Utf8EscapeCase {
    std::string text;
    std::string shown;
};

class Utf8Escape : public ::testing::TestWithParam<Utf8EscapeCase> {};

// A path or message shows as a name does: a name escaped in Windows-1251 and then decoded reads
// the same as the decoded name escaped.
TEST_P(Utf8Escape, ShowsControlsAndStrayBytesAsTheirHexCode) {
    EXPECT_EQ(escapeControlCharactersInUtf8(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Escape,
    ::testing::Values(
        Utf8EscapeCase{"/home/op/Вал №2.txt", "/home/op/Вал №2.txt"},
        Utf8EscapeCase{"a\x1B[2Jb\x07\x7F\n", "a\\x1B[2Jb\\x07\\x7F\\x0A"},
        // C1 controls, U+009B (a terminal's CSI) and U+0098 among them; U+00A0 is none.
        Utf8EscapeCase{"\xC2\x9B"
                       "31m\xC2\x98\xC2\x80\xC2\x9F\xC2\xA0",
                       "\\x9B"
                       "31m\\x98\\x80\\x9F\xC2\xA0"},
        // Bytes that start or continue no UTF-8 character: each shown by itself.
        Utf8EscapeCase{"A\x9B\xFF\xD0", "A\\x9B\\xFF\\xD0"},
        // Overlong forms and surrogates are not UTF-8 either: "/" written as C0 AF, U+D800.
        Utf8EscapeCase{"\xC0\xAF\xE0\x80\xAF\xED\xA0\x80",
                       "\\xC0\\xAF\\xE0\\x80\\xAF\\xED\\xA0\\x80"},
        Utf8EscapeCase{"\\x41 stays", "\\x41 stays"}, Utf8EscapeCase{"", ""}));

// The catalog's count is of Windows-1251 bytes, one a character, whatever UTF-8 takes for it.
TEST(CatalogBytesOfName, CountsOneByteACharacter) {
    EXPECT_EQ(catalogBytesOfName(""), 0u);
    EXPECT_EQ(catalogBytesOfName("VAL12"), 5u);
    EXPECT_EQ(catalogBytesOfName("ВАЛ12"), 5u);                                // 8 bytes of UTF-8
    EXPECT_EQ(catalogBytesOfName("ВАЛ ШЕСТЕРНИ ВТОРОЙ ОПЕРАЦИИ №1234"), 34u);  // № is 0xB9
    EXPECT_EQ(catalogBytesOfName("\xE2\x9C\x93"), 1u);  // a character the code page lacks
}

TEST(Utf8Escape, AgreesWithTheNameRuleOnEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string name(1, static_cast<char>(byte));
        EXPECT_EQ(escapeControlCharactersInUtf8(cp1251::toUtf8(name)),
                  cp1251::toUtf8(escapeControlCharacters(name)))
            << byte;
    }
}

}  // namespace
}  // namespace zmu
