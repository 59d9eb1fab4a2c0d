// SPDX-License-Identifier: GPL-3.0-or-later
// The wide-string converter at the Windows API: text goes both ways unchanged, and text that is
// not valid in its encoding is refused rather than made into another name.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "codec/win_utf8.h"

namespace zmu {
namespace {

struct WideCase {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

TEST(WinUtf8, ConvertsBothWays) {
    // The wide texts have their lengths from the literals (""s): GCC 12 wrongly warns
    // (array-bounds) about a wide string made from a short pointer.
    using namespace std::string_literals;
    const WideCase cases[] = {
        {"Empty", "", L""s},
        {"Ascii", "COM1 \\\\?\\hid", L"COM1 \\\\?\\hid"s},
        {"Cyrillic", "\xD0\x92\xD0\x90\xD0\x9B", L"\x0412\x0410\x041B"s},
        {"BeyondTheBasicPlane", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"s},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wideFromUtf8(c.utf8), std::optional<std::wstring>(c.wide));
        EXPECT_EQ(utf8FromWide(c.wide), std::optional<std::string>(c.utf8));
    }
}

TEST(WinUtf8, RefusesTextThatIsNotValid) {
    for (const std::string utf8 : {"\xC0\xAF", "\xED\xA0\x80", "A\xE2\x84", "\x80"}) {
        EXPECT_EQ(wideFromUtf8(utf8), std::nullopt) << utf8;
    }
    EXPECT_EQ(utf8FromWide(std::wstring(1, wchar_t{0xD800})), std::nullopt);
}

}  // namespace
}  // namespace zmu
