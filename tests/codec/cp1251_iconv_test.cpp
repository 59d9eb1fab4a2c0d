// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows-1251 table, its encoder and its upper-casing against the C library's own converter
// (iconv's "CP1251") and its case mapping, over every byte and every character of the Basic
// Multilingual Plane. The C library leaves byte 0x98 undefined; the program keeps it as U+0098.
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/cp1251.h"

namespace zmu {
namespace {

constexpr unsigned char kUndefinedByte = 0x98;
constexpr char32_t kUndefinedByteCharacter = 0x0098;

// One direction of iconv; each conversion starts from the initial state.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The converted text, or nothing when iconv refuses any of it.
    std::optional<std::string> convert(std::string_view in) const {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string input(in);
        std::string output(4 * in.size() + 8, '\0');
        char* inPtr = input.data();
        std::size_t inLeft = input.size();
        char* outPtr = output.data();
        std::size_t outLeft = output.size();
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        output.resize(output.size() - outLeft);
        return output;
    }

  private:
    iconv_t cd_;
};

std::string utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", b);
        out += out.empty() ? "" : " ";
        out += digits;
    }
    return out;
}

class Cp1251AgainstIconv : public ::testing::Test {
  protected:
    Converter decoder_{"UTF-8", "CP1251"};
    Converter encoder_{"CP1251", "UTF-8"};

    void SetUp() override {
        ASSERT_TRUE(decoder_.valid() && encoder_.valid()) << "iconv knows no CP1251";
    }
};

TEST_F(Cp1251AgainstIconv, EveryByteDecodesAsIconvDecodesIt) {
    std::vector<std::string> differences;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string ours = cp1251::toUtf8(byte);
        const std::optional<std::string> theirs = decoder_.convert(byte);
        const std::optional<std::string> expected =
            b == kUndefinedByte ? std::optional(utf8Of(kUndefinedByteCharacter)) : theirs;
        if (ours != expected) {
            differences.push_back("byte " + hex(byte) + ": " + hex(ours) + ", iconv " +
                                  (theirs ? hex(*theirs) : "refuses it"));
        }
    }
    EXPECT_EQ(differences, std::vector<std::string>{});
    EXPECT_FALSE(decoder_.convert(std::string(1, static_cast<char>(kUndefinedByte))))
        << "iconv now defines 0x98: choose between its character and U+0098";
}

TEST_F(Cp1251AgainstIconv, EveryBmpCharacterEncodesAsIconvEncodesIt) {
    std::vector<std::string> differences;
    int encodable = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000) {
            continue;  // surrogates are no characters; UTF-8 cannot carry them
        }
        const std::string utf8 = utf8Of(c);
        const std::string ours = cp1251::fromUtf8(utf8);
        const std::optional<std::string> theirs = encoder_.convert(utf8);
        std::string expected = theirs ? *theirs : std::string("\x1A");
        if (c == kUndefinedByteCharacter) {
            expected = std::string(1, static_cast<char>(kUndefinedByte));
        }
        encodable += theirs ? 1 : 0;
        if (ours != expected) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
            differences.push_back(std::string(name) + ": " + hex(ours) + ", iconv " +
                                  (theirs ? hex(*theirs) : "refuses it"));
        }
    }
    EXPECT_EQ(differences, std::vector<std::string>{});
    // 128 ASCII characters and 127 defined bytes above them: each character has its own byte.
    EXPECT_EQ(encodable, 255);
}

// The C library's case mapping (towupper in C.UTF-8) over the characters iconv gives the bytes.
class Cp1251CaseAgainstLibc : public Cp1251AgainstIconv {
  protected:
    Converter toWide_{"WCHAR_T", "CP1251"};
    Converter fromWide_{"CP1251", "WCHAR_T"};
    locale_t locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});

    void SetUp() override {
        Cp1251AgainstIconv::SetUp();
        ASSERT_TRUE(toWide_.valid() && fromWide_.valid());
        ASSERT_NE(locale_, locale_t{}) << "no C.UTF-8 locale for the case mapping";
    }
    void TearDown() override {
        if (locale_ != locale_t{}) {
            freelocale(locale_);
        }
    }

    // The byte's character as iconv decodes it; 0x98 by the program's rule.
    std::optional<wchar_t> characterOf(char byte) const {
        if (static_cast<unsigned char>(byte) == kUndefinedByte) {
            return static_cast<wchar_t>(kUndefinedByteCharacter);
        }
        const std::optional<std::string> wide = toWide_.convert(std::string(1, byte));
        if (!wide || wide->size() != sizeof(wchar_t)) {
            return std::nullopt;
        }
        wchar_t c = 0;
        wide->copy(reinterpret_cast<char*>(&c), sizeof c);
        return c;
    }

    // The character's byte as iconv encodes it, or nothing when the code page lacks it.
    std::optional<char> byteOf(wchar_t c) const {
        if (c == static_cast<wchar_t>(kUndefinedByteCharacter)) {
            return static_cast<char>(kUndefinedByte);
        }
        const std::optional<std::string> encoded =
            fromWide_.convert(std::string_view(reinterpret_cast<const char*>(&c), sizeof c));
        if (!encoded || encoded->size() != 1) {
            return std::nullopt;
        }
        return (*encoded)[0];
    }

    // The byte of the capital of the byte's character, or the byte itself when the code page
    // lacks that capital.
    char libcCapital(char byte) const {
        const std::optional<wchar_t> c = characterOf(byte);
        if (!c) {
            ADD_FAILURE() << "iconv decodes no character from byte " << hex(std::string(1, byte));
            return byte;
        }
        const auto capital = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(*c), locale_));
        return byteOf(capital).value_or(byte);
    }
};

TEST_F(Cp1251CaseAgainstLibc, EveryByteUpperCasesAsTheCLibraryDoes) {
    std::string everyByte;
    std::string expected;
    for (int b = 0; b < 256; ++b) {
        everyByte.push_back(static_cast<char>(b));
        expected.push_back(libcCapital(static_cast<char>(b)));
        EXPECT_EQ(hex(std::string(1, cp1251::toUpper(static_cast<char>(b)))),
                  hex(std::string(1, expected.back())))
            << "byte " << hex(everyByte.substr(everyByte.size() - 1));
    }
    // The whole-string forms take other paths (eight ASCII bytes at a time) to the same result.
    EXPECT_EQ(cp1251::toUpper(everyByte), expected);
    std::string inPlace = everyByte;
    cp1251::toUpperInPlace(inPlace);
    EXPECT_EQ(inPlace, expected);
    // Among them the micro sign, whose capital (Greek Mu) the code page lacks.
    EXPECT_EQ(expected[0xB5], '\xB5');
}

}  // namespace
}  // namespace zmu
