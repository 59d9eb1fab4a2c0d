// SPDX-License-Identifier: GPL-3.0-or-later
// An image file standing for the cassette: what it refuses, what it serves and how it writes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "storage/file_io.h"
#include "storage/image_file_store.h"
#include "storage/image_listing.h"
#include "storage/image_lock.h"
#include "tests/storage/temp_dir.h"
#include "tests/support/child_run.h"
#include "tests/support/process_id.h"

namespace zmu {
namespace {

using Block = ImageFileStore::Block;

// Drives an ImageFileStore, which serves an image file in blocks and writes changes back.
// writeBlock() changes the image in memory at once; flush() then writes the whole file anew, with
// a fresh listing and the foreign bytes kept behind it, or on failure puts the old blocks back and
// lists them. A writable store holds a lock for as long as it lives, so a test must let it go
// before opening the same path again. Most tests make the same change to a CassetteImage and
// compare its bytes with the file.
std::string readBytes(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that could not be opened comes out as an empty string rather than an error, so a
    // comparison then reports 0 bytes.
    return bytes.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // The unnamed stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(pathFromUtf8(path), std::ios::binary) << bytes;
}

// Files are compared without printing them: an image is 330 kB.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    // Stops at the first difference or at the end of the shorter string: "abc" against "abcd"
    // gives 3, the length they share.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected; the first difference is at " << at;
}

// Writes the block and flushes it to the file, as the end of a transfer does.
bool writeThrough(ImageFileStore& store, int block, const Block& bytes) {
    std::vector<int> restored;
    // A refused block ends the expression before flush() is called. The list of restored blocks is
    // dropped, as callers of this helper ask only whether the write succeeded.
    return store.writeBlock(block, bytes) && store.flush(restored);
}

Block filledBlock(std::uint8_t value) {
    Block block;
    block.fill(value);
    return block;
}

// A formatted cassette with a program-like pattern in zone 3 and two names.
CassetteImage sampleImage() {
    CassetteImage image = CassetteImage::formatted();
    auto zone = image.zone(3);
    for (std::size_t i = 0; i < zone.size(); ++i) {
        // The words run from 0x8000 to 0x87FF without repeating, so no two blocks of this zone are
        // alike and a block served from the wrong place is noticed.
        zone[i] = static_cast<std::uint16_t>(0x8000 + i);
    }
    ZoneNames names;
    names[1] = "SHAFT";
    names[3] = "FLANGE";
    image.setNames(names);
    return image;
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order, so the names are sorted before tests compare them.
    // A dot sorts before letters, which puts the lock file first.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a new fixture object and with it a folder of its own, so images and locks do not
// carry over from one test to the next.
class ImageFileStoreTest : public ::testing::Test {
  protected:
    std::string writeImage(const std::string& name, const CassetteImage& image,
                           const std::string& after = {}) {
        const std::string path = dir_.file(name);
        // The extra bytes go behind the listing that fileBytes() has already added, so they count
        // as foreign data and not as part of the listing.
        writeBytes(path, image.fileBytes() + after);
        return path;
    }

    ImageFileStore openStore(const std::string& path) {
        std::string problem;
        std::optional<ImageFileStore> store = ImageFileStore::open(path, "zmu", problem);
        EXPECT_TRUE(store) << problem;
        // Moving the store out of the optional takes its lock along, so the file stays locked for
        // as long as the caller keeps the result.
        return std::move(*store);
    }

    testing::TempDir dir_;
};

TEST_F(ImageFileStoreTest, ServesTheZonesAndTheCatalogAsTheirBlocks) {
    const CassetteImage image = sampleImage();
    ImageFileStore store = openStore(writeImage("a.zmu", image));
    EXPECT_FALSE(store.readOnly());

    // The expected bytes are the words as they lie in memory, which on a little-endian machine is
    // the file's own order of low byte first.
    const auto* zone3 = reinterpret_cast<const std::uint8_t*>(image.zone(3).data());
    for (int b = 0; b < kZoneBlocks; ++b) {
        const Block block = store.block(zoneFirstBlock(3) + b);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), zone3 + b * kBlockBytes)) << b;
    }
    const Block catalog = store.block(kCatalogFirstBlock);
    EXPECT_TRUE(std::equal(catalog.begin(), catalog.end(), image.catalogArea().begin()));
    // The blocks between zones and past the catalog are not the image's: they read as zero.
    EXPECT_EQ(store.block(zoneFirstBlock(3) + kZoneBlocks), Block{});
    EXPECT_EQ(store.block(kCatalogFirstBlock + kCatalogBlocks), Block{});
}

TEST_F(ImageFileStoreTest, EachWrittenBlockRewritesTheWholeFileWithAListingOfTheCatalog) {
    CassetteImage expected = sampleImage();
    const std::string notes = "\r\nNotes kept by the shop\r\n";
    const std::string path = writeImage("a.zmu", expected, notes);
    ImageFileStore store = openStore(path);

    ASSERT_TRUE(writeThrough(store, zoneFirstBlock(7) + 15, filledBlock(0x5A)));
    // Makes the same change in the expected image: block 15 of the zone starts 15 * kBlockBytes
    // into it.
    std::fill_n(reinterpret_cast<std::uint8_t*>(expected.zone(7).data()) + 15 * kBlockBytes,
                kBlockBytes, std::uint8_t{0x5A});
    EXPECT_TRUE(sameBytes(readBytes(path), expected.fileBytes() + notes));

    // A catalog block with a new name for zone 0: the listing follows the catalog.
    ZoneNames names = expected.names();
    names[0] = "NEW PART";
    expected.setNames(names);
    Block catalog;
    // Sending the first catalog block is enough, as the entry of zone 0 is the first 32 bytes of
    // the area.
    std::copy_n(expected.catalogArea().begin(), kBlockBytes, catalog.begin());
    ASSERT_TRUE(writeThrough(store, kCatalogFirstBlock, catalog));
    const std::string file = readBytes(path);
    EXPECT_TRUE(sameBytes(file, expected.fileBytes() + notes));
    // The listing counts zones from 1, so zone 0 appears as Zone 1. Finding the new name here
    // shows that it was taken from the catalog block just written.
    EXPECT_NE(file.find("Zone -  1    Prog - NEW PART\r\n"), std::string::npos);
    // The lock file is there because the store is still open. Two rewrites have happened, and
    // neither has left a temporary file.
    EXPECT_EQ(filesIn(dir_.path()), (std::vector<std::string>{".a.zmu.lock", "a.zmu"}));
}

TEST_F(ImageFileStoreTest, WrittenBlocksReachTheFileTogetherAtTheFlush) {
    CassetteImage expected = sampleImage();
    const std::string path = writeImage("a.zmu", expected);
    const std::string before = readBytes(path);
    ImageFileStore store = openStore(path);
    for (int b = 0; b < kZoneBlocks; ++b) {
        ASSERT_TRUE(
            store.writeBlock(zoneFirstBlock(9) + b, filledBlock(static_cast<std::uint8_t>(b))));
        std::fill_n(reinterpret_cast<std::uint8_t*>(expected.zone(9).data()) + b * kBlockBytes,
                    kBlockBytes, static_cast<std::uint8_t>(b));
    }
    // Until the flush the file on disk is untouched, so a transfer of many blocks costs one
    // rewrite instead of one per block.
    EXPECT_TRUE(sameBytes(readBytes(path), before));
    EXPECT_EQ(store.block(zoneFirstBlock(9) + 5), filledBlock(5));  // the image has them already
    // The list starts with a stray -1, so it can be empty afterwards only if flush() clears what
    // the caller left in it.
    std::vector<int> restored{-1};
    ASSERT_TRUE(store.flush(restored));
    EXPECT_TRUE(restored.empty());
    EXPECT_TRUE(sameBytes(readBytes(path), expected.fileBytes()));
}

TEST_F(ImageFileStoreTest, BytesAfterTheDataThatAreNoListingAreKeptBehindTheNewListing) {
    CassetteImage image = sampleImage();
    const std::string foreign = "APPENDED\x01\x02 by another tool";
    const std::string path = dir_.file("a.zmu");
    // Cutting at kImageDataBytes drops the listing, so the foreign bytes follow the data directly.
    writeBytes(path, image.fileBytes().substr(0, kImageDataBytes) + foreign);
    ImageFileStore store = openStore(path);
    ASSERT_TRUE(writeThrough(store, 0, filledBlock(1)));
    std::fill_n(reinterpret_cast<std::uint8_t*>(image.zone(0).data()), kBlockBytes,
                std::uint8_t{1});
    // The file had no listing before. Now one stands between the data and the foreign bytes, which
    // move back by its length but are otherwise unchanged.
    EXPECT_TRUE(sameBytes(readBytes(path), image.fileBytes(listingNames(image.names())) + foreign));
}

TEST_F(ImageFileStoreTest, WritesThatTheImageCannotHoldChangeNothing) {
    const std::string path = writeImage("a.zmu", sampleImage());
    const std::string before = readBytes(path);
    ImageFileStore store = openStore(path);
    // The block after a zone's last one lies in the gap before the next zone, for which the image
    // has no place.
    EXPECT_FALSE(store.writeBlock(zoneFirstBlock(0) + kZoneBlocks, filledBlock(7)));
    EXPECT_FALSE(store.writeBlock(kCatalogFirstBlock + kCatalogBlocks, filledBlock(7)));
    EXPECT_FALSE(store.writeBlock(kCatalogFirstBlock - 1, filledBlock(7)));  // zone 79's gap
    std::vector<int> restored;
    // Refused blocks leave nothing waiting, so the flush has no failure to report and the file
    // keeps its bytes.
    EXPECT_TRUE(store.flush(restored));
    EXPECT_TRUE(sameBytes(readBytes(path), before));
}

// One file that must not open. The problem text needs to be only a part of the message, and name
// becomes part of the test's name, where gtest takes just letters, digits and underscores.
struct Refusal {
    const char* name;
    std::function<std::string(testing::TempDir&)> makeFile;  // returns the path to open
    const char* problem;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ImageFileStoreRefusal : public ImageFileStoreTest,
                              public ::testing::WithParamInterface<Refusal> {};

TEST_P(ImageFileStoreRefusal, IsRefusedWithItsReasonAndLeftAsItWas) {
    const std::string path = GetParam().makeFile(dir_);
    // The missing file and the folder have no bytes to compare, so they get an empty string here
    // and skip the comparison below.
    const std::string before = std::filesystem::is_regular_file(path) ? readBytes(path) : "";
    std::string problem;
    EXPECT_FALSE(ImageFileStore::open(path, "zmu", problem));
    EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
    if (std::filesystem::is_regular_file(path)) {
        EXPECT_TRUE(sameBytes(readBytes(path), before));
    }
    // A refusal must not leave a lock behind, whether it came before or after looking into the
    // file.
    EXPECT_FALSE(std::filesystem::exists(ImageFileLock::lockPathFor(path)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageFileStoreRefusal,
    ::testing::Values(Refusal{"missing", [](testing::TempDir& d) { return d.file("none.zmu"); },
                              "does not exist"},
                      Refusal{"folder",
                              [](testing::TempDir& d) {
                                  std::filesystem::create_directory(d.file("dir.zmu"));
                                  return d.file("dir.zmu");
                              },
                              "is not a plain file"},
                      Refusal{"empty",
                              [](testing::TempDir& d) {
                                  writeBytes(d.file("e.zmu"), "");
                                  return d.file("e.zmu");
                              },
                              "holds 0 bytes; a cassette image holds at least 330280"},
                      Refusal{"one_byte_short",
                              [](testing::TempDir& d) {
                                  writeBytes(
                                      d.file("s.zmu"),
                                      CassetteImage::formatted().fileBytes().substr(0, 330279));
                                  return d.file("s.zmu");
                              },
                              "holds 330279 bytes"},
                      Refusal{"long_text_file",
                              [](testing::TempDir& d) {
                                  std::string text;
                                  // The text grows past 400000 bytes, well over the 330280 an
                                  // image needs, so it cannot be refused for being too short and
                                  // only its contents can give it away.
                                  while (text.size() < 400000) {
                                      text += " N10    G77* X3100* Z-11000* F35* P100\r\n";
                                  }
                                  writeBytes(d.file("t.zmu"), text);
                                  return d.file("t.zmu");
                              },
                              "is not a cassette image"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ImageFileStoreTest, AReadOnlyFileOpensReadOnlyAndIsNeverWritten) {
    const std::string path = writeImage("a.zmu", sampleImage());
    const std::string before = readBytes(path);
    // Replaces all permissions with read alone, so that nobody has the write bit, the owner
    // included.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    ImageFileStore store = openStore(path);
    EXPECT_TRUE(store.readOnly());
    EXPECT_EQ(store.readOnlyReason(), "the file is marked read-only");
    // The refusal comes from writeBlock() itself and not first from a flush, so the block in
    // memory also keeps the file's bytes, as the next lines check.
    EXPECT_FALSE(store.writeBlock(0, filledBlock(9)));
    const Block first = store.block(0);
    EXPECT_TRUE(std::equal(first.begin(), first.end(),
                           reinterpret_cast<const std::uint8_t*>(before.data())));
    EXPECT_TRUE(sameBytes(readBytes(path), before));
    // A reader takes no lock: a writer may open the file once it is writable again.
    EXPECT_FALSE(std::filesystem::exists(ImageFileLock::lockPathFor(path)));
}

TEST_F(ImageFileStoreTest, WhileOpenTheFileIsLockedInTheHoldersName) {
    const std::string path = writeImage("a.zmu", sampleImage());
    {
        // The inner scope destroys this store, and with it the lock, before the tool asks for the
        // same image below.
        ImageFileStore store = openStore(path);
        std::string whyNot;
        EXPECT_FALSE(ImageFileLock::take(path, "zmutool put", whyNot));
        EXPECT_NE(whyNot.find("is open in zmu (process " + std::to_string(test::thisProcessId())),
                  std::string::npos)
            << whyNot;
        // A second store is refused even within the same process, so the lock also holds between
        // two users in one program.
        std::string problem;
        EXPECT_FALSE(ImageFileStore::open(path, "zmu", problem));
    }
    std::string whyNot;
    std::optional<ImageFileLock> tool = ImageFileLock::take(path, "zmutool put", whyNot);
    ASSERT_TRUE(tool) << whyNot;
    std::string problem;
    EXPECT_FALSE(ImageFileStore::open(path, "zmu", problem));
    EXPECT_NE(problem.find("is open in zmutool put (process "), std::string::npos) << problem;
    // Giving up the tool's lock frees the image at once, with no lock file to clear away by hand.
    tool.reset();
    EXPECT_TRUE(ImageFileStore::open(path, "zmu", problem)) << problem;
}

TEST_F(ImageFileStoreTest, AWriteBackKilledBeforeItsRenameLeavesTheOldImageWhole) {
    // This body runs in two processes. The parent finds childPart() empty, makes the image and
    // starts this same test again as a child, which gets the image's path and takes this branch.
    if (!test::childPart().empty()) {  // the writer that dies: the image's path is its part
        ImageFileStore store = openStore(test::childPart());
        // The new file is complete and synced; the process dies where a crash would.
        store.setBeforeRename([] {
            // _Exit runs no destructors and flushes no streams, so nothing tidies up, much as in a
            // crash. Code 42 tells the parent that the hook was reached; the return below it only
            // gives the lambda its bool type.
            std::_Exit(42);
            return true;
        });
        writeThrough(store, zoneFirstBlock(3), filledBlock(0xEE));
        // Reached only if the hook did not end the process. Code 1 then fails the parent's check
        // for 42, and the child never runs the parent's part.
        std::_Exit(1);
    }
    const std::string path = writeImage("a.zmu", sampleImage());
    const std::string before = readBytes(path);
    ASSERT_EQ(test::runChildTest(test::currentTestName(), path), 42);
    EXPECT_TRUE(sameBytes(readBytes(path), before));

    // The next change goes in on top of the old content, without the lost one.
    ImageFileStore store = openStore(path);
    // The store could be opened although the child died without giving up its lock, so a lock left
    // by a dead process does not shut the image off.
    ASSERT_TRUE(writeThrough(store, zoneFirstBlock(4), filledBlock(0x11)));
    CassetteImage expected = sampleImage();
    std::fill_n(reinterpret_cast<std::uint8_t*>(expected.zone(4).data()), kBlockBytes,
                std::uint8_t{0x11});
    EXPECT_TRUE(sameBytes(readBytes(path), expected.fileBytes()));
}

TEST_F(ImageFileStoreTest, AnAbandonedWriteBackFailsAndLeavesFileAndBlockAsTheyWere) {
    const std::string path = writeImage("a.zmu", sampleImage());
    const std::string before = readBytes(path);
    ImageFileStore store = openStore(path);
    const Block old = store.block(zoneFirstBlock(3));

    const Block oldCatalog = store.block(kCatalogFirstBlock);
    // A hook that returns false calls the write-back off when the new file is ready but has not
    // yet taken the old one's place.
    store.setBeforeRename([] { return false; });
    ASSERT_TRUE(store.writeBlock(zoneFirstBlock(3), filledBlock(0xEE)));
    ASSERT_TRUE(store.writeBlock(kCatalogFirstBlock, filledBlock(0x41)));
    // The second write replaces 0xEE, which never reached the file. Undoing must go back to the
    // block as it was before the first write, so 0xEE must not come back either.
    ASSERT_TRUE(store.writeBlock(zoneFirstBlock(3), filledBlock(0xEF)));  // the same block again
    std::vector<int> restored;
    EXPECT_FALSE(store.flush(restored));
    // Each block is listed once, though zone 3's was written twice, so the caller learns exactly
    // which blocks went back to their old content.
    EXPECT_EQ(restored, (std::vector<int>{zoneFirstBlock(3), kCatalogFirstBlock}));
    EXPECT_TRUE(sameBytes(readBytes(path), before));
    EXPECT_EQ(store.block(zoneFirstBlock(3)), old);
    EXPECT_EQ(store.block(kCatalogFirstBlock), oldCatalog);
    EXPECT_EQ(filesIn(dir_.path()), (std::vector<std::string>{".a.zmu.lock", "a.zmu"}));
}

TEST_F(ImageFileStoreTest, AnImageOpenedThroughALinkIsWrittenWhereTheLinkPoints) {
    const std::string path = writeImage("a.zmu", sampleImage());
    const std::string link = dir_.file("link.zmu");
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links: wine cannot make them, Windows only with a privilege";
#endif
    std::filesystem::create_symlink(path, link);
    ImageFileStore store = openStore(link);
    ASSERT_TRUE(writeThrough(store, 0, filledBlock(3)));
    // A rename onto the link's own path would put a plain file in place of the link and leave the
    // target old, so the store has to write where the link leads.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(static_cast<unsigned char>(readBytes(path)[0]), 3u);
    // Both names lead to the one lock.
    std::string whyNot;
    EXPECT_FALSE(ImageFileLock::take(path, "zmutool put", whyNot));
}

}  // namespace
}  // namespace zmu
