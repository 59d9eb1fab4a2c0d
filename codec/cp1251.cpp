#include "codec/cp1251.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace zmu::cp1251 {

namespace {

constexpr char kSubstitute = '\x1A';

// The code page as three tables, taken from ICU once. ICU's converter maps every one of the 256
// bytes, 0x98 (left undefined by the code page) included: it becomes U+0098 and comes back as 0x98,
// so any byte string survives a trip through Unicode.
struct Tables {
    std::array<UChar32, 256> toUnicode{};
    // Code point -> byte for every byte above 0x7F, sorted by code point; ASCII maps to itself.
    std::array<std::pair<UChar32, unsigned char>, 128> fromUnicode{};
    std::array<char, 256> upper{};
};

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

std::array<UChar32, 256> decodeAllBytes() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("windows-1251", &status));
    if (U_FAILURE(status)) {
        throw std::runtime_error("The Windows-1251 converter is not available");
    }
    std::array<UChar32, 256> codePoints{};
    for (int byte = 0; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        UChar out[4] = {};
        status = U_ZERO_ERROR;
        const int32_t length = ucnv_toUChars(converter.get(), out, 4, &in, 1, &status);
        // Anything but one BMP character would be a broken converter; keep such a byte as itself.
        codePoints[static_cast<std::size_t>(byte)] =
            (U_SUCCESS(status) && length == 1 && out[0] != 0xFFFD) ? out[0] : byte;
    }
    return codePoints;
}

Tables buildTables() {
    Tables tables;
    tables.toUnicode = decodeAllBytes();
    for (int byte = 0x80; byte < 256; ++byte) {
        tables.fromUnicode[static_cast<std::size_t>(byte - 0x80)] = {
            tables.toUnicode[static_cast<std::size_t>(byte)], static_cast<unsigned char>(byte)};
    }
    std::sort(tables.fromUnicode.begin(), tables.fromUnicode.end());
    return tables;
}

// The byte of a code point, or -1 when the code page lacks it.
int byteOf(const Tables& t, UChar32 codePoint) {
    if (codePoint >= 0 && codePoint < 0x80 &&
        t.toUnicode[static_cast<std::size_t>(codePoint)] == codePoint) {
        return static_cast<int>(codePoint);
    }
    const auto it = std::lower_bound(t.fromUnicode.begin(), t.fromUnicode.end(),
                                     std::pair<UChar32, unsigned char>{codePoint, 0});
    if (it != t.fromUnicode.end() && it->first == codePoint) {
        return it->second;
    }
    return -1;
}

void fillUpperTable(Tables& t) {
    for (int byte = 0; byte < 256; ++byte) {
        const int capital = byteOf(t, u_toupper(t.toUnicode[static_cast<std::size_t>(byte)]));
        t.upper[static_cast<std::size_t>(byte)] = static_cast<char>(capital >= 0 ? capital : byte);
    }
}

const Tables& tables() {
    static const Tables instance = [] {
        Tables t = buildTables();
        fillUpperTable(t);
        return t;
    }();
    return instance;
}

void appendUtf8(std::string& out, UChar32 c) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

}  // namespace

std::string toUtf8(std::string_view bytes) {
    const Tables& t = tables();
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char byte : bytes) {
        appendUtf8(out, t.toUnicode[static_cast<unsigned char>(byte)]);
    }
    return out;
}

std::string fromUtf8(std::string_view utf8) {
    const Tables& t = tables();
    std::string out;
    out.reserve(utf8.size());
    const auto* text = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int64_t>(utf8.size());
    std::int64_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // An ill-formed sequence gives a negative c and is consumed as one unit.
        U8_NEXT(text, i, length, c);
        const int byte = c < 0 ? -1 : byteOf(t, c);
        out.push_back(byte < 0 ? kSubstitute : static_cast<char>(byte));
    }
    return out;
}

char toUpper(char byte) {
    return tables().upper[static_cast<unsigned char>(byte)];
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
        const auto byte = static_cast<unsigned char>(in[i]);
        if (byte >= 0x80) {
            break;
        }
        out[i] = static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte);
    }
    if (i == size) {
        return;
    }
    const Tables& t = tables();
    for (; i < size; ++i) {
        out[i] = t.upper[static_cast<unsigned char>(in[i])];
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
