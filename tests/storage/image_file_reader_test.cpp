// SPDX-License-Identifier: GPL-3.0-or-later
// The one reader of cassette image files: which files it takes, what it says of the others, and
// where it finds the bytes that are neither data nor listing.
#include "storage/image_file_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "storage/image_file.h"
#include "tests/storage/temp_dir.h"
#include "tests/support/bad_image_files.h"
#include "tests/support/case_name.h"

namespace zmu {
namespace {

using test::ImageFileCase;

// Feeds good and bad image files to readCassetteImageFile() and checkCassetteImageBytes() and
// checks the ImageFileRead they return. A whole cassette comes in image; otherwise
// imageFileProblemText() gives the reason in words, and opened() tells refused contents from a
// path with no file to read. The zones of a partial backup come in partialImage instead. Two
// parameterized suites run over case lists from a support header. This helper writes a case's
// bytes to image.zmu in the test's folder, so a second call there replaces the first file.
std::string writeBytes(const testing::TempDir& dir, const std::string& bytes) {
    const std::string path = dir.file("image.zmu");
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // its path is handed out. Binary mode keeps Windows from changing line ends.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

class NotAnImage : public ::testing::TestWithParam<ImageFileCase> {};

TEST_P(NotAnImage, IsRefusedWithItsWords) {
    testing::TempDir dir;
    const ImageFileRead read = readCassetteImageFile(writeBytes(dir, GetParam().bytes));
    EXPECT_FALSE(read.image.has_value());
    // The file could be read, so the refusal is about its contents; a missing file or a folder
    // gives false here.
    EXPECT_TRUE(read.opened());
    EXPECT_EQ(imageFileProblemText(read), GetParam().words);
}

TEST_P(NotAnImage, AsBytesIsRefusedTheSame) {
    const ImageFileRead read = checkCassetteImageBytes(GetParam().bytes);
    EXPECT_FALSE(read.image.has_value());
    EXPECT_EQ(imageFileProblemText(read), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Files, NotAnImage, ::testing::ValuesIn(test::notImageFiles()),
                         test::CaseName());

class OddListing : public ::testing::TestWithParam<ImageFileCase> {};

TEST_P(OddListing, IsAnImageWhoseDataAreTheFileStart) {
    testing::TempDir dir;
    const ImageFileRead read = readCassetteImageFile(writeBytes(dir, GetParam().bytes));
    ASSERT_TRUE(read.image.has_value()) << imageFileProblemText(read);
    EXPECT_EQ(imageFileProblemText(read), "");
    // The bytes are kept as read, odd listing included, while the image covers only the first
    // kImageDataBytes of them.
    EXPECT_EQ(read.bytes, GetParam().bytes);
    EXPECT_EQ(read.image->fileBytes(ZoneNames{}).substr(0, kImageDataBytes),
              GetParam().bytes.substr(0, kImageDataBytes));
    // Nothing of it is a listing the programs write: rewriting would keep it from the data's end.
    EXPECT_EQ(read.otherBytesStart, kImageDataBytes);
}

INSTANTIATE_TEST_SUITE_P(Files, OddListing, ::testing::ValuesIn(test::imagesWithOddListings()),
                         test::CaseName());

// Whole zones from the first and nothing more: a save that stopped kept them. They are read for
// the commands that read zone by zone; nothing takes the file for a whole cassette.
TEST(ReadCassetteImageFile, TellsAPartialBackupApartAndReadsItsZones) {
    std::string zones;
    // i * 7 repeats every 256 bytes and so would look the same in each 4096-byte zone. Adding i /
    // 4096 shifts the pattern by one per zone, so a zone put in the wrong place is noticed.
    for (std::size_t i = 0; i < 79 * kZoneImageBytes; ++i) {
        zones += static_cast<char>(i * 7 + i / 4096);
    }
    // One zone, a few, and 79, the most that still falls short of the 80.
    for (const int held : {1, 3, 79}) {
        SCOPED_TRACE(held);
        const std::string bytes = zones.substr(0, static_cast<std::size_t>(held) * kZoneImageBytes);
        const ImageFileRead read = checkCassetteImageBytes(bytes);
        EXPECT_EQ(read.problem, ImageFileProblem::PartialBackup);
        EXPECT_FALSE(read.image.has_value());
        EXPECT_EQ(read.zonesHeld, held);
        ASSERT_TRUE(read.partialImage.has_value());
        const std::string file = read.partialImage->fileBytes();
        // Comparing inside EXPECT_TRUE keeps a failure from printing up to 323584 bytes.
        EXPECT_TRUE(file.substr(0, bytes.size()) == bytes);
        // With 3 zones held, the bytes from 12288 up to the end of the catalog area must be zero.
        EXPECT_EQ(file.substr(bytes.size(), kImageDataBytes - bytes.size()),
                  std::string(kImageDataBytes - bytes.size(), '\0'));  // no zones, no names
    }
    // The message counts zones from 101, so the three held, with indexes 0 to 2, read as 101 to
    // 103.
    EXPECT_EQ(imageFileProblemText(checkCassetteImageBytes(zones.substr(0, 3 * kZoneImageBytes))),
              "is a partial backup, kept by a save that stopped: it holds zones 101 to 103 of "
              "the 80 and no catalog, not a whole cassette");
    // A byte more or less is no partial backup.
    EXPECT_EQ(checkCassetteImageBytes(zones.substr(0, 3 * kZoneImageBytes + 1)).problem,
              ImageFileProblem::TooShort);
    EXPECT_EQ(checkCassetteImageBytes(zones.substr(0, 3 * kZoneImageBytes - 1)).problem,
              ImageFileProblem::TooShort);
}

TEST(ReadCassetteImageFile, FindsTheEndOfTheListingThatTheProgramsWrite) {
    testing::TempDir dir;
    CassetteImage image = CassetteImage::formatted();
    ZoneNames names;
    names[4] = "VAL12";
    image.setNames(names);
    const std::string notes = "Tool 3 worn\r\n";
    const std::string file = image.fileBytes() + notes;
    const ImageFileRead read = readCassetteImageFile(writeBytes(dir, file));
    ASSERT_TRUE(read.image.has_value()) << imageFileProblemText(read);
    EXPECT_EQ(read.image->names()[4], "VAL12");
    EXPECT_EQ(read.size, file.size());
    // The notes are the last 13 bytes, and the other bytes must start there, right behind the
    // listing. A rewrite can then replace the listing and keep the notes.
    EXPECT_EQ(read.otherBytesStart, file.size() - notes.size());
}

TEST(ReadCassetteImageFile, TakesAFileOfExactlyTheLargestSize) {
    testing::TempDir dir;
    std::string file = CassetteImage::formatted().fileBytes();
    // Padding up to the limit itself shows that the limit is inclusive. The filler follows a
    // proper listing, so it counts as other bytes and does not spoil the image.
    file.resize(kLargestImageFileRead, 'n');
    const ImageFileRead read = readCassetteImageFile(writeBytes(dir, file));
    EXPECT_TRUE(read.image.has_value()) << imageFileProblemText(read);
    EXPECT_EQ(read.bytes.size(), kLargestImageFileRead);
}

TEST(ReadCassetteImageFile, WhatIsNoFileToReadIsNotOpened) {
    testing::TempDir dir;
    std::filesystem::create_directory(dir.file("folder.zmu"));
    struct Case {
        std::string path;
        const char* words;
    };
    std::vector<Case> cases = {{dir.file("missing.zmu"), "does not exist"},
                               {dir.file("folder.zmu"), "is not a plain file"}};
#ifndef _WIN32
    // This device exists and can be opened, yet it is refused for not being a regular file.
    cases.push_back({"/dev/null", "is not a plain file"});
#endif
    for (const Case& c : cases) {
        const ImageFileRead read = readCassetteImageFile(c.path);
        EXPECT_FALSE(read.opened()) << c.path;
        EXPECT_FALSE(read.image.has_value()) << c.path;
        EXPECT_EQ(imageFileProblemText(read), c.words) << c.path;
    }
}

TEST(ReadCassetteImageFile, FollowsALinkToTheImage) {
#ifdef _WIN32
    GTEST_SKIP() << "wine cannot make symbolic links, and Windows only with a privilege";
#endif
    testing::TempDir dir;
    const std::string target = writeBytes(dir, CassetteImage::formatted().fileBytes());
    std::filesystem::create_symlink(target, dir.file("link.zmu"));
    EXPECT_TRUE(readCassetteImageFile(dir.file("link.zmu")).image.has_value());
    // The link itself exists, but it is judged by its target, so the answer is the same as for a
    // missing file.
    std::filesystem::create_symlink(dir.file("gone.zmu"), dir.file("dangling.zmu"));
    EXPECT_EQ(imageFileProblemText(readCassetteImageFile(dir.file("dangling.zmu"))),
              "does not exist");
}

}  // namespace
}  // namespace zmu
