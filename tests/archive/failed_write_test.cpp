// SPDX-License-Identifier: GPL-3.0-or-later
// A record that cannot be completed: stopped at each of its write steps, on a full disk, in a
// folder that takes no files. Each leaves the archive readable, with no half record, and says why.
#include <gtest/gtest.h>

#include <cerrno>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "archive/archive_files.h"
#include "storage/file_io.h"
#include "storage/utf8_path.h"
#include "tests/archive/archive_fixture.h"
#include "tests/storage/temp_dir.h"
#include "tests/support/file_size_limit.h"

namespace zmu::archive {
namespace {

namespace fs = std::filesystem;
using test::origin;
using test::patternZone;

// Makes the adding of a record fail in several ways and expects one outcome: add throws
// ArchiveError and the folder still reads as it did before. FailingFiles wraps the real file steps
// and fails a chosen one; the other tests use a size limit, a file in a folder's place and
// read-only folders. Each test stores kEarlier first, then tries kRecord, and passes the folder to
// expectOnlyTheEarlierRecord, which reads it through a fresh archive.
constexpr std::int64_t kTime = 1797546714;

// The real file steps, but the Nth write or publish fails as on a full disk.
class FailingFiles final : public ArchiveFiles {
  public:
    // Steps count from 1, so a failingStep of 0 matches none and the object merely counts.
    explicit FailingFiles(int failingStep) : failingStep_(failingStep) {}

    bool makeFolders(const fs::path& folder) override { return real_->makeFolders(folder); }
    bool writeNew(const fs::path& temporary, std::string_view bytes) override {
        if (fails()) {
            rememberErrno(ENOSPC);
            return false;
        }
        return real_->writeNew(temporary, bytes);
    }
    Published publish(const fs::path& temporary, const fs::path& final) override {
        if (fails()) {
            rememberErrno(ENOSPC);
            // The real publish is not called, so the temporary file written one step earlier is
            // still there; the test expects the archive to clear it away.
            return Published::Failed;
        }
        return real_->publish(temporary, final);
    }
    int steps() const { return steps_; }

  private:
    // Writes and publishes share this counter, while makeFolders is not counted. The test is for
    // equality, so steps after the failing one work again and a cleanup or a retry is not blocked.
    bool fails() { return ++steps_ == failingStep_; }

    std::shared_ptr<ArchiveFiles> real_ = systemArchiveFiles();
    int failingStep_;
    int steps_ = 0;
};

const std::vector<ZoneSnapshot> kEarlier = {{0, "", patternZone(1)}};
// Two new contents and one the archive holds already.
const std::vector<ZoneSnapshot> kRecord = {
    {0, "", patternZone(1)}, {1, "ONE", patternZone(2)}, {2, "TWO", patternZone(3)}};

void expectOnlyTheEarlierRecord(const fs::path& folder) {
    ProgramArchive reader(folder);
    // log lists zones, not records: kEarlier has one zone, so a single row shows that none of
    // kRecord's three got in.
    EXPECT_EQ(reader.log({}).size(), 1U);
    EXPECT_EQ(reader.unreadableRecords(), 0);
    for (const std::string& file : test::filesUnder(folder)) {
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    }
}

TEST(FailedWrite, StoppedAtEachStepLeavesNoHalfRecordAndTheNextRecordWhole) {
    int stepsOfAWholeRecord = 0;
    {
        zmu::testing::TempDir dir;
        ProgramArchive(dir.path()).add(origin(kTime), kEarlier);
        // A run that fails nowhere measures the number of steps, so the loop below reaches each of
        // them even if the way a record is stored changes and the expected count is updated.
        const auto counting = std::make_shared<FailingFiles>(0);
        ProgramArchive(dir.path(), {}, counting).add(origin(kTime + 1), kRecord);
        stepsOfAWholeRecord = counting->steps();
    }
    // Per new content: its image and its text, each written and published; then the record.
    ASSERT_EQ(stepsOfAWholeRecord, 2 * 4 + 2);
    for (int step = 1; step <= stepsOfAWholeRecord; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        zmu::testing::TempDir dir;
        ProgramArchive(dir.path()).add(origin(kTime), kEarlier);
        ProgramArchive failing(dir.path(), {}, std::make_shared<FailingFiles>(step));
        try {
            failing.add(origin(kTime + 1), kRecord);
            ADD_FAILURE() << "the record was reported stored";
        } catch (const ArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find(utf8FromPath(dir.path())), std::string::npos)
                << error.what();
        }
        expectOnlyTheEarlierRecord(dir.path());

        // The same record is stored over whatever the failed try left behind, such as contents
        // already published. One earlier zone and three new ones make the 4 rows.
        ProgramArchive(dir.path()).add(origin(kTime + 2), kRecord);
        ProgramArchive reader(dir.path());
        EXPECT_EQ(reader.log({}).size(), 4U);
        for (const ZoneVersion& version : reader.log({})) {
            EXPECT_TRUE(reader.image(version.contentId)) << version.id;
        }
    }
}

TEST(FailedWrite, AFullDiskSaysSoAndLeavesNoHalfRecord) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    archive.add(origin(kTime), kEarlier);
    {
        // The limit object lives just for this block, around the one add that must fail, and is
        // gone before the folder is read again.
        const test::FileSizeLimit fullDisk(100);
        EXPECT_THROW(archive.add(origin(kTime + 1), kRecord), ArchiveError);
    }
    expectOnlyTheEarlierRecord(dir.path());
}

// A month's folder that cannot be made, since a file holds its name: the same for root and on
// Windows, where a folder marked read-only still takes files.
TEST(FailedWrite, AMonthFolderThatCannotBeMadeSaysWhyAndStillReads) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    archive.add(origin(kTime), kEarlier);
    ASSERT_TRUE(writeNewFile(utf8FromPath(dir.path() / "records" / "2027"), "in the way"));
    // kTime is 17 December 2026, so 30 days later is 16 January 2027 and the record needs the
    // folder whose name is taken.
    constexpr std::int64_t kNextYear = kTime + 30 * 86400;  // January 2027
    try {
        archive.add(origin(kNextYear), kRecord);
        ADD_FAILURE() << "the record was reported stored";
    } catch (const ArchiveError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("cannot make the folder"), std::string::npos) << message;
        EXPECT_NE(message.find("2027"), std::string::npos) << message;
        EXPECT_GT(message.find(": "), message.find("2027")) << "the system's reason: " << message;
    }
    expectOnlyTheEarlierRecord(dir.path());
}

TEST(FailedWrite, AFolderThatTakesNoFilesSaysWhyAndStillReads) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets anyone add files to a folder marked read-only";
#else
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into any folder";
    }
#endif
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    archive.add(origin(kTime), kEarlier);
    // Read and execute still let the owner list and enter a folder; without write, no entry can be
    // created in it.
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        if (entry.is_directory()) {
            fs::permissions(entry.path(), readOnly);
        }
    }
    // The recursive iterator visits what is below the folder but not the folder itself, so it is
    // set separately, here and when the permissions are restored.
    fs::permissions(dir.path(), readOnly);
    try {
        archive.add(origin(kTime + 1), kRecord);
        ADD_FAILURE() << "the record was reported stored";
    } catch (const ArchiveError& error) {
        // The first letter is left out so that the match does not depend on its case.
        EXPECT_NE(std::string(error.what()).find("ermission denied"), std::string::npos)
            << error.what();
    }
    expectOnlyTheEarlierRecord(dir.path());
    // Folders must be writable again before the test ends, since entries cannot be deleted from a
    // folder without write permission.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        if (entry.is_directory()) {
            fs::permissions(entry.path(), fs::perms::owner_all);
        }
    }
    fs::permissions(dir.path(), fs::perms::owner_all);
}

}  // namespace
}  // namespace zmu::archive
