// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "codec/utf8.h"

namespace zmu::cp1251 {

namespace {

constexpr char kSubstitute = '\x1A';

// The characters of the bytes 0x80 to 0xFF; the bytes below are ASCII. 0x98, which the code page
// leaves undefined, stands for U+0098, so that any byte string survives a trip through Unicode
// (the window's toolkit does the same).
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

constexpr char32_t characterOf(unsigned char byte) {
    return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

// Encoding looks a character up by its page (its code point less the low eight bits): the code
// page draws on four pages only, Latin-1, Cyrillic, and two of punctuation and symbols.
constexpr std::array<char32_t, 4> kPages = {0x0000, 0x0400, 0x2000, 0x2100};
using PageTable = std::array<std::array<unsigned char, 256>, kPages.size()>;

constexpr int pageIndex(char32_t codePoint) {
    const char32_t page = codePoint & ~char32_t{0xFF};
    for (std::size_t k = 0; k < kPages.size(); ++k) {
        if (kPages[k] == page) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// The byte of each character of those pages; 0 where the code page lacks it (U+0000, the one
// character whose byte is 0, is ASCII and never looked up here).
constexpr PageTable makeByteTable() {
    PageTable table{};
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const char32_t c = characterOf(static_cast<unsigned char>(byte));
        // A character outside the four pages would fail here, at compile time.
        table.at(static_cast<std::size_t>(pageIndex(c))).at(c & 0xFF) =
            static_cast<unsigned char>(byte);
    }
    return table;
}

constexpr PageTable kBytes = makeByteTable();

// The byte of a character, or -1 when the code page lacks it.
constexpr int byteOf(char32_t c) {
    if (c < 0x80) {
        return static_cast<int>(c);
    }
    const int page = pageIndex(c);
    if (page < 0) {
        return -1;
    }
    const unsigned char byte = kBytes[static_cast<std::size_t>(page)][c & 0xFF];
    return byte != 0 ? byte : -1;
}

// Unicode's capital of each small letter the code page has: Latin a-z, Cyrillic а-я, the Cyrillic
// letters ѐ-џ (ё, ђ, ѓ, є, ѕ, і, ї, ј, љ, њ, ћ, ќ, ў, џ, of which the code page lacks ѐ and ѝ) and
// ґ. The micro sign's capital, Greek Mu, is not in the code page, so 0xB5 keeps its case like
// every other character.
constexpr char32_t capitalOf(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= 0x0430 && c <= 0x044F)) {
        return c - 0x20;
    }
    if (c >= 0x0450 && c <= 0x045F) {
        return c - 0x50;
    }
    if (c == 0x0491) {
        return 0x0490;
    }
    return c;
}

constexpr std::array<char, 256> makeUpperTable() {
    std::array<char, 256> table{};
    for (int byte = 0; byte < 0x100; ++byte) {
        const int capital = byteOf(capitalOf(characterOf(static_cast<unsigned char>(byte))));
        table[static_cast<std::size_t>(byte)] = static_cast<char>(capital >= 0 ? capital : byte);
    }
    return table;
}

constexpr std::array<char, 256> kUpper = makeUpperTable();

// Writes c (below U+10000) as UTF-8 at out; returns the next free place.
char* putUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

std::string toUtf8(std::string_view bytes) {
    // Each byte gives at most three bytes of UTF-8.
    std::string out(bytes.size() * 3, '\0');
    char* end = out.data();
    for (char byte : bytes) {
        end = putUtf8(end, characterOf(static_cast<unsigned char>(byte)));
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

std::string fromUtf8(std::string_view utf8) {
    // Each character takes at least one byte of UTF-8 and gives exactly one byte.
    std::string out(utf8.size(), '\0');
    char* end = out.data();
    std::size_t i = 0;
    while (i < utf8.size()) {
        // An ill-formed sequence costs one substitute.
        const utf8::Character c = utf8::decodeAt(utf8, i);
        i += c.length;
        const int byte = c.valid ? byteOf(c.codePoint) : -1;
        *end++ = byte < 0 ? kSubstitute : static_cast<char>(byte);
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

char toUpper(char byte) {
    return kUpper[static_cast<unsigned char>(byte)];
}

std::string toUpper(std::string_view bytes) {
    std::string out(bytes);
    toUpperInPlace(out);
    return out;
}

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Upper-cases eight ASCII bytes at once: adding 0x80 - 'a' sets a byte's high bit from 'a' up,
// adding 0x80 - 'z' - 1 from just past 'z' up; no byte carries into the next, all being below 0x80.
std::uint64_t asciiUpper(std::uint64_t word) {
    const std::uint64_t fromA = word + kEveryByte * (0x80 - 'a');
    const std::uint64_t pastZ = word + kEveryByte * (0x80 - 'z' - 1);
    const std::uint64_t lower = fromA & ~pastZ & kHighBits;
    return word ^ (lower >> 2);  // 0x80 >> 2 is the case bit 0x20
}

// Writes the capitals of size bytes from in to out, which may be the same place. Program text is
// mostly ASCII, whose capitals need no table: eight bytes at a time up to the first byte above
// 0x7F, the code page's table from there on.
void upperCase(char* out, const char* in, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, in + i, 8);
        if ((word & kHighBits) != 0) {
            break;
        }
        word = asciiUpper(word);
        std::memcpy(out + i, &word, 8);
    }
    for (; i < size; ++i) {
        out[i] = kUpper[static_cast<unsigned char>(in[i])];
    }
}

}  // namespace

void toUpperInPlace(std::string& bytes) {
    upperCase(bytes.data(), bytes.data(), bytes.size());
}

void assignUpper(std::string& out, std::string_view bytes) {
    // No need to keep the old content while making room for the new.
    out.clear();
    out.resize(bytes.size());
    upperCase(out.data(), bytes.data(), bytes.size());
}

}  // namespace zmu::cp1251
