// SPDX-License-Identifier: GPL-3.0-or-later
// The lock that keeps a second writer off an image file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "storage/image_lock.h"
#include "storage/utf8_path.h"
#include "tests/storage/temp_dir.h"
#include "tests/support/child_run.h"
#include "tests/support/process_id.h"

namespace zmu {
namespace {

// Checks that ImageFileLock::take lets one holder at a time have an image, and that neither a
// released lock nor a dead process keeps it. A refused take returns an empty optional and
// describes the holder in whyNot. Two tests run themselves again in a child process, which takes
// the lock and exits without destroying it, so that the parent meets the lock file of a dead
// holder. The other tests make both takes in one process, which must conflict as well.
TEST(ImageFileLock, ASecondTakerIsToldWhoHoldsItUntilItIsReleased) {
    testing::TempDir dir;
    const std::string image = dir.file("a.zmu");
    std::string whyNot;
    std::optional<ImageFileLock> first = ImageFileLock::take(image, "zmu", whyNot);
    ASSERT_TRUE(first) << whyNot;
    EXPECT_TRUE(std::filesystem::exists(dir.file(".a.zmu.lock")));

    EXPECT_FALSE(ImageFileLock::take(image, "zmutool put", whyNot));
    // rfind with position 0 can match only at the start, so a result of 0 means that whyNot begins
    // with this text. It names the holder, zmu, and not the refused zmutool put; what follows " on
    // " is not compared.
    EXPECT_EQ(whyNot.rfind(
                  "is open in zmu (process " + std::to_string(test::thisProcessId()) + " on ", 0),
              0u)
        << whyNot;

    first.reset();
    EXPECT_FALSE(std::filesystem::exists(dir.file(".a.zmu.lock")));
    EXPECT_TRUE(ImageFileLock::take(image, "zmutool put", whyNot)) << whyNot;
}

TEST(ImageFileLock, AHolderThatDiesReleasesIt) {
    if (!test::childPart().empty()) {  // the holder: the image's path is its part
        std::string whyNot;
        std::optional<ImageFileLock> held = ImageFileLock::take(test::childPart(), "zmu", whyNot);
        // std::_Exit runs no destructors, so held never removes its file. The exit code tells the
        // parent whether the lock was taken at all.
        std::_Exit(held ? 0 : 1);  // ends without releasing, as a crash would
    }
    testing::TempDir dir;
    const std::string image = dir.file("a.zmu");
    // Asserted first, because the take below proves something only if a child really held the
    // lock.
    ASSERT_EQ(test::runChildTest(test::currentTestName(), image), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file(".a.zmu.lock")));  // left behind
    std::string whyNot;
    EXPECT_TRUE(ImageFileLock::take(image, "zmu", whyNot)) << whyNot;
}

// Marked read-only: on Windows the file's attribute, elsewhere its permission bits.
void makeReadOnly(const std::string& path) {
#ifdef _WIN32
    const std::wstring wide = pathFromUtf8(path).wstring();
    // The new bit is added to the attributes read back, so the file's other attributes stay as
    // they were.
    SetFileAttributesW(wide.c_str(), GetFileAttributesW(wide.c_str()) | FILE_ATTRIBUTE_READONLY);
#else
    // perm_options::remove clears just these three bits: a mode of 0644 becomes 0444, and the file
    // can still be read.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
#endif
}

// Gives write access back after makeReadOnly, outside Windows to the owner alone: 0444 becomes
// 0644.
void makeWritable(const std::string& path) {
#ifdef _WIN32
    const std::wstring wide = pathFromUtf8(path).wstring();
    SetFileAttributesW(wide.c_str(),
                       GetFileAttributesW(wide.c_str()) & ~DWORD{FILE_ATTRIBUTE_READONLY});
#else
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
#endif
}

// A lock file this user cannot open for writing any more (marked read-only, or another user's),
// left by a holder that died: nobody holds it, so it is taken over rather than reported.
TEST(ImageFileLock, ALeftLockFileThatCannotBeWrittenIsTakenOver) {
    if (!test::childPart().empty()) {
        std::string whyNot;
        std::optional<ImageFileLock> held = ImageFileLock::take(test::childPart(), "zmu", whyNot);
        std::_Exit(held ? 0 : 1);
    }
    testing::TempDir dir;
    const std::string image = dir.file("a.zmu");
    ASSERT_EQ(test::runChildTest(test::currentTestName(), image), 0);
    // Done after the child has ended, since the child's take is what creates the file.
    makeReadOnly(dir.file(".a.zmu.lock"));
    std::string whyNot;
    std::optional<ImageFileLock> taken = ImageFileLock::take(image, "zmu", whyNot);
    ASSERT_TRUE(taken) << whyNot;
    // The lock file is this process's now, and names it.
    EXPECT_FALSE(ImageFileLock::take(image, "zmutool put", whyNot));
    EXPECT_EQ(whyNot.rfind(
                  "is open in zmu (process " + std::to_string(test::thisProcessId()) + " on ", 0),
              0u)
        << whyNot;
}

TEST(ImageFileLock, ALockFileThatCannotBeWrittenStillNamesItsLiveHolder) {
    testing::TempDir dir;
    const std::string image = dir.file("a.zmu");
    const std::string lockFile = dir.file(".a.zmu.lock");
    std::string whyNot;
    std::optional<ImageFileLock> held = ImageFileLock::take(image, "zmu", whyNot);
    ASSERT_TRUE(held) << whyNot;
    // The holder is alive this time, so the same read-only file must lead to a refusal, with the
    // holder's name still read from it.
    makeReadOnly(lockFile);
    EXPECT_FALSE(ImageFileLock::take(image, "zmutool put", whyNot));
    EXPECT_EQ(whyNot.rfind(
                  "is open in zmu (process " + std::to_string(test::thisProcessId()) + " on ", 0),
              0u)
        << whyNot;
    // A refused take must leave the live holder's file in place.
    EXPECT_TRUE(std::filesystem::exists(lockFile));
    // held is declared after dir and so destroyed before it; the file is writable again by the
    // time the lock is released and the folder removed.
    makeWritable(lockFile);
}

TEST(ImageFileLock, EveryNameOfTheImageLeadsToOneLock) {
    testing::TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    const std::string image = dir.file("sub/a.zmu");
    std::string whyNot;
    std::optional<ImageFileLock> held = ImageFileLock::take(image, "zmu", whyNot);
    ASSERT_TRUE(held) << whyNot;
    EXPECT_FALSE(ImageFileLock::take(dir.file("sub/../sub/./a.zmu"), "zmutool put", whyNot));
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so the check of the dotted path above still counts on
    // Windows and the one through a link does not run.
    GTEST_SKIP() << "symbolic links: wine cannot make them, Windows only with a privilege";
#endif
    std::filesystem::create_directory_symlink(dir.file("sub"), dir.file("alias"));
    // Tidying the text of the path is not enough here: alias/a.zmu has no dots to remove, and only
    // following the link leads to sub.
    EXPECT_FALSE(ImageFileLock::take(dir.file("alias/a.zmu"), "zmutool put", whyNot));
}

}  // namespace
}  // namespace zmu
