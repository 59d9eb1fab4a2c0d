// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter on an image file, on the wire: when a transfer's blocks reach the file, what a failed
// file write leaves, and which writes the image refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "layout/memory_map.h"
#include "session/offline_cassette.h"
#include "storage/image_file.h"
#include "tests/offline/offline_rig.h"
#include "tests/support/case_name.h"
#include "tests/support/cassette_bytes.h"

namespace zmu::test {
namespace {

// Where a block lies in the image file.
std::size_t fileOffsetOf(int block) {
    if (block >= kCatalogFirstBlock) {
        return kImageCatalogOffset + std::size_t(block - kCatalogFirstBlock) * kBlockBytes;
    }
    return std::size_t(block / kZoneBlockStride) * kZoneImageBytes +
           std::size_t(block % kZoneBlockStride) * kBlockBytes;
}

struct TransferCase {
    const char* name;
    int firstBlock;
    int count;
};

class TransferOnAnImage : public OfflineCassetteTest,
                          public ::testing::WithParamInterface<TransferCase> {};

// Until the last block is committed the file is as it was; then one atomic write brings it every
// block of the transfer.
TEST_P(TransferOnAnImage, ReachesTheFileInOneWriteAfterItsLastBlock) {
    const TransferCase& c = GetParam();
    const std::string before = fileBytes(imagePath);
    int fileWrites = 0;
    store->setBeforeRename([&] {
        ++fileWrites;
        return true;
    });
    const std::vector<std::uint8_t> blocks = patternBytes(std::size_t(c.count) * kBlockBytes, 7);

    std::vector<int> changedAfter;  // the blocks done when the file was seen changed
    const BlockProgress progress = [&](int done) {
        if (fileBytes(imagePath) != before) {
            changedAfter.push_back(done);
        }
    };
    ASSERT_EQ(session->link().WriteBlocks(c.firstBlock, c.count, blocks.data(), progress),
              LinkStatus::Ok);

    EXPECT_EQ(changedAfter, std::vector<int>{c.count});
    EXPECT_EQ(fileWrites, 1);
    const std::string after = fileBytes(imagePath);
    for (int b = 0; b < c.count; ++b) {
        const std::size_t offset = fileOffsetOf(c.firstBlock + b);
        EXPECT_EQ(
            after.substr(offset, kBlockBytes),
            std::string(blocks.begin() + b * kBlockBytes, blocks.begin() + (b + 1) * kBlockBytes))
            << "block " << c.firstBlock + b;
    }
    expectWholeImageOfTheCassette();
}

// A file write that fails fails the transfer's last block with the adapter's write error, and the
// cassette reads back every block of the transfer as the file still holds it.
TEST_P(TransferOnAnImage, ThatTheFileCannotTakeIsAWriteErrorAndLeavesEveryBlock) {
    const TransferCase& c = GetParam();
    const std::string before = fileBytes(imagePath);
    store->setBeforeRename([] { return false; });
    const std::vector<std::uint8_t> blocks = patternBytes(std::size_t(c.count) * kBlockBytes, 8);

    int blocksDone = 0;
    EXPECT_EQ(session->link().WriteBlocks(c.firstBlock, c.count, blocks.data(),
                                          [&](int done) { blocksDone = done; }),
              LinkStatus::WriteError);
    EXPECT_EQ(blocksDone, c.count - 1);
    EXPECT_TRUE(fileBytes(imagePath) == before);

    std::vector<std::uint8_t> read(std::max(6400, c.count * kBlockBytes));
    ASSERT_EQ(session->link().ReadBlocks(c.firstBlock, c.count, read.data()), LinkStatus::Ok);
    for (int b = 0; b < c.count; ++b) {
        const std::size_t offset = fileOffsetOf(c.firstBlock + b);
        EXPECT_EQ(std::string(read.begin() + b * kBlockBytes, read.begin() + (b + 1) * kBlockBytes),
                  before.substr(offset, kBlockBytes))
            << "block " << c.firstBlock + b;
    }
    store->setBeforeRename({});
    expectWholeImageOfTheCassette();
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, TransferOnAnImage,
    ::testing::Values(TransferCase{"FirstZone", zoneFirstBlock(0), kZoneBlocks},
                      TransferCase{"LastZone", zoneFirstBlock(79), kZoneBlocks},
                      TransferCase{"Catalog", kCatalogFirstBlock, kCatalogBlocks}),
    CaseName{});

// A format whose file write fails part way: the zones written before stay written, the failed
// zone and every later one keep what they held, and the cassette says the same as the file.
TEST_F(OfflineCassetteTest, AFormatStoppedByAFailedFileWriteLeavesTheCassetteAsTheFile) {
    // Programs in the zone whose write fails and in a later one, so that a wiped zone shows.
    const std::vector<std::string> program = extracted(imagePath, "102");
    ASSERT_EQ(writeZone(2, program).step, ZoneWriteStep::ZoneWritten);
    ASSERT_EQ(writeZone(40, program).step, ZoneWriteStep::ZoneWritten);
    const std::string before = fileBytes(imagePath);
    int fileWrites = 0;
    store->setBeforeRename([&] { return ++fileWrites < 3; });

    const CassetteWrite format = session->formatCassette(text);
    EXPECT_EQ(format.status, LinkStatus::WriteError);
    EXPECT_FALSE(format.names.has_value());
    store->setBeforeRename({});

    const std::string after = fileBytes(imagePath);
    const std::string blank = path("blank.zmu");
    ASSERT_EQ(tool::testing::runTool({"new", blank}).exitCode, 0);
    const std::string empty = fileBytes(blank);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const std::size_t offset = std::size_t(zone) * kZoneImageBytes;
        const std::string& expected = zone < 2 ? empty : before;
        EXPECT_TRUE(after.substr(offset, kZoneImageBytes) ==
                    expected.substr(offset, kZoneImageBytes))
            << "zone " << zone + 101;
    }
    EXPECT_EQ(extracted(imagePath, "103"), program);
    EXPECT_EQ(extracted(imagePath, "141"), program);
    expectWholeImageOfTheCassette();
}

struct RefusedCase {
    const char* name;
    int block;
    bool readOnly;
};

class RefusedWrite : public OfflineCassetteTest,
                     public ::testing::WithParamInterface<RefusedCase> {};

// A block the image does not hold, or any block of a read-only image, fails its commit: the link
// reports a write error and the file is not touched.
TEST_P(RefusedWrite, IsAWriteErrorAndTouchesNoFile) {
    const RefusedCase& c = GetParam();
    if (c.readOnly) {
        closeSession();
        std::filesystem::permissions(
            imagePath, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
        std::string problem;
        std::optional<ImageFileStore> opened = ImageFileStore::open(imagePath, "zmu", problem);
        ASSERT_TRUE(opened.has_value()) << problem;
        if (!opened->readOnly()) {
            GTEST_SKIP() << "the file stays writable for this user (root?)";
        }
        store = std::make_shared<ImageFileStore>(std::move(*opened));
        adapter = std::make_unique<ImageFileAdapter>(store);
        controller = std::make_unique<CassetteController>(*adapter, clock);
        session = &controller->session();
        session->LoadHidLibrary();
        ASSERT_EQ(session->link().FindDevice(), LinkStatus::Ok);
    }
    const std::string before = fileBytes(imagePath);
    int fileWrites = 0;
    store->setBeforeRename([&] {
        ++fileWrites;
        return true;
    });

    const std::vector<std::uint8_t> block = patternBytes(kBlockBytes, 9);
    EXPECT_EQ(session->link().WriteBlocks(c.block, 1, block.data()), LinkStatus::WriteError);
    EXPECT_EQ(session->link().QueryStatus(), LinkStatus::Ok);  // the cassette is still there
    EXPECT_EQ(fileWrites, 0);
    EXPECT_TRUE(fileBytes(imagePath) == before);
    std::vector<std::uint8_t> read(6400);
    ASSERT_EQ(session->link().ReadBlocks(c.block, 1, read.data()), LinkStatus::Ok);
    read.resize(kBlockBytes);
    const ImageFileStore::Block held = store->block(c.block);
    EXPECT_EQ(read, std::vector<std::uint8_t>(held.begin(), held.end()));
    EXPECT_NE(read, block);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RefusedWrite,
    ::testing::Values(RefusedCase{"BetweenTwoZones", zoneFirstBlock(3) + kZoneBlocks, false},
                      RefusedCase{"AfterTheCatalog", kCatalogFirstBlock + kCatalogBlocks, false},
                      RefusedCase{"ReadOnlyZone", zoneFirstBlock(15) + kZoneBlocks - 1, true},
                      RefusedCase{"ReadOnlyCatalog", kCatalogFirstBlock + kCatalogBlocks - 1,
                                  true}),
    CaseName{});

}  // namespace
}  // namespace zmu::test
