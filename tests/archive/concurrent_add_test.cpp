// SPDX-License-Identifier: GPL-3.0-or-later
// PCs adding to one folder at the same time: two archives in two threads, and two processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "storage/utf8_path.h"
#include "tests/archive/archive_fixture.h"
#include "tests/storage/temp_dir.h"
#include "tests/support/child_run.h"

namespace zmu::archive {
namespace {

namespace fs = std::filesystem;
using test::origin;
using test::patternZone;

constexpr int kRecordsEach = 30;
constexpr std::int64_t kTime = 1797546714;

// Each record holds a zone both writers store (so the two race to store one content), one of the
// writer's own and one of the record's own.
void addRecords(const fs::path& folder, const std::string& pc, unsigned seed) {
    ProgramArchive archive(folder);
    for (int i = 0; i < kRecordsEach; ++i) {
        archive.add(origin(kTime + i, Direction::ReadFrom, pc),
                    {{0, "", patternZone(static_cast<unsigned>(i))},
                     {1, "", patternZone(500 + seed)},
                     {2, "", patternZone(seed * 1000 + static_cast<unsigned>(i))}});
    }
}

void expectEveryRecordWhole(const fs::path& folder) {
    ProgramArchive archive(folder);
    const std::vector<ZoneVersion> versions = archive.log({});
    EXPECT_EQ(versions.size(), 2U * kRecordsEach * 3);
    EXPECT_EQ(archive.unreadableRecords(), 0);
    for (const ZoneVersion& version : versions) {
        EXPECT_TRUE(archive.image(version.contentId)) << version.id;
    }
    // The shared zone 0 once per content, each writer's zone 1 once, every zone 2 apart.
    EXPECT_EQ(test::filesUnder(folder, "zones").size(), kRecordsEach + 2U + 2U * kRecordsEach);
    for (const std::string& file : test::filesUnder(folder)) {
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    }
}

TEST(ConcurrentAdd, TwoArchivesInTwoThreadsOnOneFolder) {
    zmu::testing::TempDir dir;
    std::thread other([&] { addRecords(dir.path(), "pc-b", 2); });
    addRecords(dir.path(), "pc-a", 1);
    other.join();
    expectEveryRecordWhole(dir.path());
}

TEST(ConcurrentAdd, TwoProcessesOnOneFolder) {
    if (test::childPart() == "add") {
        addRecords(pathFromUtf8(std::getenv("ZMU_TEST_ARCHIVE")), "pc-child", 2);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    zmu::testing::TempDir dir;
#ifdef _WIN32
    _putenv_s("ZMU_TEST_ARCHIVE", utf8FromPath(dir.path()).c_str());
#else
    ::setenv("ZMU_TEST_ARCHIVE", utf8FromPath(dir.path()).c_str(), 1);
#endif
    int childStatus = -1;
    std::thread child([&] { childStatus = test::runChildTest(test::currentTestName(), "add"); });
    addRecords(dir.path(), "pc-parent", 1);
    child.join();
    ASSERT_EQ(childStatus, 0);
    expectEveryRecordWhole(dir.path());
}

}  // namespace
}  // namespace zmu::archive
