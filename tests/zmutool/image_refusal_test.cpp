// SPDX-License-Identifier: GPL-3.0-or-later
// Every reader of image files takes and refuses the same files with the same words: the restore's
// reading (and so the window's), the image-file mode's store, and zmutool's list, dump, extract and
// put.
#include <algorithm>
#include <filesystem>

#include "session/cassette_session.h"
#include "storage/image_file.h"
#include "storage/image_file_store.h"
#include "tests/support/bad_image_files.h"
#include "tests/support/case_name.h"
#include "tool_fixture.h"

namespace zmu::tool::testing {
namespace {

using test::ImageFileCase;

// Every zmutool command that reads an image, IMAGE, DIR and PROGRAM standing for paths.
const std::vector<std::vector<std::string>> kImageCommands = {{"list", "IMAGE"},
                                                              {"dump", "IMAGE", "DIR"},
                                                              {"extract", "IMAGE", "105"},
                                                              {"put", "IMAGE", "105", "PROGRAM"}};

class NotAnImageForAnyReader : public ToolTest,
                               public ::testing::WithParamInterface<ImageFileCase> {};

TEST_P(NotAnImageForAnyReader, IsRefusedByEachWithTheSameWords) {
    const std::string image = writeFile("bad.zmu", GetParam().bytes);
    const std::string program = writeFile("p.txt", "X1\r\n");

    const ImageRead restore = CassetteSession::readCassetteImage(image);
    EXPECT_EQ(restore.file, FileOutcome::Done);
    EXPECT_FALSE(restore.image.has_value());
    EXPECT_EQ(restore.reason, GetParam().words);

    std::string problem;
    EXPECT_FALSE(ImageFileStore::open(image, "zmu", problem).has_value());
    EXPECT_EQ(problem, GetParam().words);

    for (std::vector<std::string> args : kImageCommands) {
        for (std::string& word : args) {
            word = word == "IMAGE"     ? image
                   : word == "DIR"     ? path("dump")
                   : word == "PROGRAM" ? program
                                       : word;
        }
        const RunResult run = runTool(args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_EQ(run.err, "zmutool: " + image + ": " + GetParam().words + "\n") << args[0];
        EXPECT_EQ(run.out, "") << args[0];
    }
    EXPECT_FALSE(std::filesystem::exists(path("dump")));
    EXPECT_TRUE(readFile("bad.zmu") == GetParam().bytes) << "the file was changed";
}

INSTANTIATE_TEST_SUITE_P(Files, NotAnImageForAnyReader, ::testing::ValuesIn(test::notImageFiles()),
                         test::CaseName());

class OddListingForAnyReader : public ToolTest,
                               public ::testing::WithParamInterface<ImageFileCase> {};

// The listing is for people; a restore ignores it, so none of the readers refuses the file for it.
TEST_P(OddListingForAnyReader, IsTheSameImageForEach) {
    const std::string image = writeFile("odd.zmu", GetParam().bytes);
    const std::string data = GetParam().bytes.substr(0, kImageDataBytes);

    const ImageRead restore = CassetteSession::readCassetteImage(image);
    ASSERT_TRUE(restore.image.has_value()) << restore.reason;
    EXPECT_TRUE(restore.image->fileBytes(ZoneNames{}).substr(0, kImageDataBytes) == data);

    std::string problem;
    const std::optional<ImageFileStore> store = ImageFileStore::open(image, "zmu", problem);
    ASSERT_TRUE(store.has_value()) << problem;
    const ImageFileStore::Block first = store->block(0);
    EXPECT_TRUE(
        std::equal(first.begin(), first.end(), reinterpret_cast<const std::uint8_t*>(data.data())));

    // One line for each zone, the last one zone 180's.
    const RunResult list = runTool({"list", image});
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 80) << list.out;
    EXPECT_NE(list.out.find("\n180\t"), std::string::npos) << list.out;
}

INSTANTIATE_TEST_SUITE_P(Files, OddListingForAnyReader,
                         ::testing::ValuesIn(test::imagesWithOddListings()), test::CaseName());

}  // namespace
}  // namespace zmu::tool::testing
