// SPDX-License-Identifier: GPL-3.0-or-later
// zmutool's commands that read or write zones record them in the archive the options name, and a
// record that cannot be made is one warning on standard error with the exit status unchanged.
#include <filesystem>

#include "archive/program_archive.h"
#include "device_fixture.h"
#include "session/demo_cassette.h"
#include "storage/utf8_path.h"
#include "tools/zmutool/archive_choice.h"

namespace zmu::tool::testing {
namespace {

using archive::Direction;

// One row of the suite: a command line and what its archive record must say. Each row runs through
// three tests, with an archive that works, one that cannot be written and one switched off, so
// exitCode has to hold in all three. It stands last with a default so that only the row expecting
// another status spells it out.
struct RecordingCase {
    const char* name;
    std::vector<std::string> args;  // "IMAGE" and "TEXT" stand for files of the test's folder
    const char* operation;
    Direction direction;
    // Exact number of versions in the log after one run: 1 for a command on a single zone, 80 for
    // one that goes through the whole cassette.
    std::size_t zones;
    // True for commands that work on an image file, whose records give that file's absolute path;
    // false for device commands, whose records say "cassette".
    bool whereIsTheImage;
    int exitCode = 0;  // diff's 1: the cassette and the image differ
};

const RecordingCase kCases[] = {
    {"DeviceRead", {"device", "read", "105"}, "zone read", Direction::ReadFrom, 1, false},
    {"DeviceWrite",
     {"device", "write", "105", "TEXT"},
     "zone write",
     Direction::WrittenTo,
     1,
     false},
    {"DeviceSave", {"device", "save", "NEW-IMAGE"}, "save", Direction::ReadFrom, 80, false},
    {"DeviceRestore",
     {"device", "restore", "IMAGE", "--yes"},
     "restore",
     Direction::WrittenTo,
     80,
     false},
    {"DeviceFormat", {"device", "format", "--yes"}, "format", Direction::WrittenTo, 80, false},
    {"DeviceDiff", {"device", "diff", "IMAGE"}, "compare", Direction::ReadFrom, 80, false, 1},
    {"DeviceListStates", {"device", "list", "--states"}, "list", Direction::ReadFrom, 80, false},
    {"Put", {"put", "IMAGE", "105", "TEXT"}, "zone write", Direction::WrittenTo, 1, true},
    {"New", {"new", "NEW-IMAGE"}, "new", Direction::WrittenTo, 80, true},
};

class ArchiveRecordingTool : public DeviceTest,
                             public ::testing::WithParamInterface<RecordingCase> {
  protected:
    // The cassette gets the demo programs while image.zmu is freshly formatted; this difference is
    // what makes the diff row exit with 1.
    void SetUp() override {
        DeviceTest::SetUp();
        loadDemoCassette(adapter);
        writeImage("image.zmu", CassetteImage::formatted());
        writeFile("VAL.TXT", "N0 G77\r\nN1 X1\r\n");
    }

    // The case's command with the archive options before it.
    RunResult run(std::vector<std::string> options) {
        // Only whole words are replaced, so "105" or "--yes" passes through unchanged.
        for (const std::string& word : GetParam().args) {
            options.push_back(word == "IMAGE"       ? path("image.zmu")
                              : word == "NEW-IMAGE" ? path("new.zmu")
                              : word == "TEXT"      ? path("VAL.TXT")
                                                    : word);
        }
        return runWithAdapter(options);
    }
};

TEST_P(ArchiveRecordingTool, RecordsTheZonesWithTheirDirectionAndWhere) {
    const RecordingCase& c = GetParam();
    const RunResult result = run({"--archive", path("archive")});
    ASSERT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.err, "");

    archive::ProgramArchive archive(pathFromUtf8(path("archive")));
    const std::vector<archive::ZoneVersion> versions = archive.log({});
    ASSERT_EQ(versions.size(), c.zones);
    // For "new" the new image is args[1], for "device save" it is the last word. Every row needs
    // at least two words, or args[1] would read past the end.
    const std::string image = c.args[1] == "NEW-IMAGE" || c.args.back() == "NEW-IMAGE"
                                  ? path("new.zmu")
                                  : path("image.zmu");
    for (const archive::ZoneVersion& version : versions) {
        EXPECT_EQ(version.origin.operation, c.operation);
        EXPECT_EQ(version.origin.direction, c.direction);
        EXPECT_EQ(version.origin.program, "zmutool");
        EXPECT_EQ(version.origin.where, c.whereIsTheImage ? absolutePath(image) : "cassette");
        EXPECT_TRUE(archive.image(version.contentId)) << version.id;
    }
    // Labels start at 101 and zone indexes at 0, so label 105 is zone 105 - 101 = 4.
    if (c.zones == 1) {
        EXPECT_EQ(versions.front().zone, 4);
    }
}

TEST_P(ArchiveRecordingTool, AFailedRecordIsOneWarningAndTheSameExitStatus) {
    // A plain file takes the name the archive folder needs, so the archive cannot be opened there.
    writeFile("archive", "a file, not a folder");
    const RunResult result = run({"--archive", path("archive")});
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    // rfind with position 0 can match only at the start, so 0 means that the warning opens the
    // output.
    EXPECT_EQ(result.err.rfind("zmutool: warning: archive not updated: ", 0), 0U) << result.err;
    // One line even for the commands on 80 zones: the warning is not repeated per zone.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

TEST_P(ArchiveRecordingTool, NoArchiveRecordsNothing) {
    // Both options are given, and --no-archive wins: not even the folder is created.
    const RunResult result = run({"--archive", path("archive"), "--no-archive"});
    ASSERT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_FALSE(std::filesystem::exists(pathFromUtf8(path("archive"))));
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, ArchiveRecordingTool, ::testing::ValuesIn(kCases),
                         [](const auto& named) { return std::string(named.param.name); });

TEST(ArchiveOption, NeedsAFolder) {
    const RunResult result = runTool({"--archive"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--archive needs a folder"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zmu::tool::testing
