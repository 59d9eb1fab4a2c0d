// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/bad_image_files.h"

#include "storage/image_file.h"
#include "tests/support/cassette_bytes.h"

namespace zmu::test {

namespace {

// Builds two tables of test files in memory, one of files to be refused with their expected words
// and one of images to be accepted. The near misses start from a valid pattern image and change
// one thing, so a refusal can have only one cause. Each table is built on the first call and lives
// until the program ends, so the returned references stay valid.
constexpr std::size_t kCatalogEnd = kImageCatalogOffset + kCatalogBytes;

const std::string kNotZero =
    "is not a cassette image: the 40 bytes that end an image's catalog are not zero";

// Works on its own copy, so the caller's data can serve several cases; at must lie inside the
// string, as nothing checks it.
std::string withByte(std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

// Adds whole lines, so the result may pass atLeast by part of a line; at 40 bytes a line, 400000
// gives exactly 10000 lines.
std::string programText(std::size_t atLeast) {
    std::string text;
    while (text.size() < atLeast) {
        text += " N10    G77* X3100* Z-11000* F35* P100\r\n";
    }
    return text;
}

std::string listingHeading() {
    return "\r\n================== KATALOG ===================\r\n";
}

}  // namespace

const std::vector<ImageFileCase>& notImageFiles() {
    static const std::vector<ImageFileCase> cases = [] {
        const std::string data = patternImageData(3);
        // The 50 is the length of the listing heading, so the total is 16 MiB plus one byte, the
        // 16777217 that the refusal names.
        const std::string tooLarge =
            data + listingHeading() + std::string((16u << 20) + 1 - data.size() - 50, 'n');
        return std::vector<ImageFileCase>{
            {"Empty", "",
             "is not a cassette image: it holds 0 bytes; a cassette image holds at least 330280"},
            {"OneByteShort", data.substr(0, kImageDataBytes - 1),
             "is not a cassette image: it holds 330279 bytes; a cassette image holds at least "
             "330280"},
            {"Random400kB", bytesOfPattern(400000, 9), kNotZero},
            {"FirstOfTheFortyNotZero", withByte(data, kCatalogEnd, '\x01'), kNotZero},
            {"LastOfTheFortyNotZero", withByte(data, kImageDataBytes - 1, ' '), kNotZero},
            {"LongProgramText", programText(400000), kNotZero},
            {"FarLargerThanAnyImage", tooLarge,
             "is not a cassette image: it holds 16777217 bytes, far more than a cassette image "
             "with its listing"},
        };
    }();
    return cases;
}

const std::vector<ImageFileCase>& imagesWithOddListings() {
    static const std::vector<ImageFileCase> cases = [] {
        // The last case below sets the byte just before the forty zeros, which pins the start of
        // the zero check from the other side.
        const std::string data = patternImageData(4);
        return std::vector<ImageFileCase>{
            {"NoListing", data, ""},
            {"ListingCutShort", data + listingHeading() + "Zone -  1    Pr", ""},
            {"NotesInPlaceOfAListing", data + "\r\nTool 3 worn, see N40\r\n", ""},
            {"LastByteOfTheCatalogSet", withByte(data, kCatalogEnd - 1, 'Z'), ""},
        };
    }();
    return cases;
}

}  // namespace zmu::test
