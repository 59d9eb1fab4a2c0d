// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/file_io.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <optional>
#include <thread>

#include "temp_dir.h"
#include "tests/support/file_size_limit.h"

namespace zmu {
namespace {

using zmu::test::FileSizeLimit;
using zmu::testing::TempDir;

// Checks file reading and writing against a real file system: whole files or their start, writing
// in pieces, replacing a file in one step, creating one only where none exists, and writing into a
// pipe or device. Most tests work in a TempDir of their own, write, read the result back and count
// the folder's entries, which exposes a temporary file left behind. Failed writes are brought
// about with a size limit or /dev/full. This helper prepares input through plain C streams, apart
// from the functions under test; its ASSERTs end only the helper, not the calling test.
void writeFile(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}

std::size_t entriesIn(const std::filesystem::path& folder) {
    // The iterator does not descend and leaves out the dot entries, so a folder inside counts as
    // one and an empty folder gives 0.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

TEST(ReadWholeFile, GivesEveryByteOrNothing) {
    TempDir dir;
    // The length of 6 is given because a scan for the end would stop at the zero byte. The line
    // end and 0xFF would show a read in text mode.
    const std::string bytes = std::string("a\0b\r\n\xFF", 6) + std::string(200000, 'z');
    writeFile(dir.file("f.bin"), bytes);
    EXPECT_EQ(readWholeFile(dir.file("f.bin")), bytes);
    writeFile(dir.file("empty"), "");
    // An empty file is a success with an empty string, which callers can tell from the missing
    // file's nullopt.
    EXPECT_EQ(readWholeFile(dir.file("empty")), std::string());
    EXPECT_FALSE(readWholeFile(dir.file("missing")).has_value());
    EXPECT_FALSE(readWholeFile(dir.path().string()).has_value());  // a folder
}

// The restore reads no more of a file than an image holds, across more than one read chunk.
TEST(ReadFileStart, StopsAtTheLimitAndTakesAShorterFileWhole) {
    TempDir dir;
    const std::string bytes = std::string("a\0b", 3) + std::string(200000, 'z') + "tail";
    writeFile(dir.file("f.bin"), bytes);
    // The first 150001 bytes are the 3 leading ones and 149998 letters, so the tail must not
    // appear.
    EXPECT_EQ(readFileStart(dir.file("f.bin"), 150001), bytes.substr(0, 150001));
    EXPECT_EQ(readFileStart(dir.file("f.bin"), bytes.size() + 10), bytes);
    EXPECT_EQ(readFileStart(dir.file("f.bin"), 0), std::string());
    EXPECT_FALSE(readFileStart(dir.file("missing"), 10).has_value());
    EXPECT_FALSE(readFileStart(dir.path().string(), 10).has_value());  // a folder
}

TEST(OutputFile, WritesPiecesAndReportsSuccess) {
    TempDir dir;
    OutputFile out;
    ASSERT_TRUE(out.create(dir.file("out")));
    EXPECT_TRUE(out.append("abc"));
    EXPECT_TRUE(out.append("\0d", 2));
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(readWholeFile(dir.file("out")), std::string("abc\0d", 5));
}

TEST(OutputFile, FullDiskIsReportedByClose) {
#ifdef _WIN32
    // The skip returns from the test at run time, so the lines below still have to compile on
    // Windows.
    GTEST_SKIP() << "Windows has no /dev/full; FileSizeLimit stands in for a full disk";
#endif
    OutputFile out;
    ASSERT_TRUE(out.create("/dev/full"));
    out.append(std::string(100, 'x'));  // may only fill the stream's buffer
    // The device refuses bytes only when they reach it, which may first happen when close()
    // flushes. A caller that looked at append() alone could miss the error.
    EXPECT_FALSE(out.close());
    EXPECT_TRUE(out.failed());
}

// The stand-in for a full disk on Windows: every write path honours it, and lifting it ends it.
TEST(FileSizeLimitForTests, FailsEveryWriteThatWouldPassItUntilLifted) {
    TempDir dir;
    setFileSizeLimitForTests(10);
    OutputFile out;
    ASSERT_TRUE(out.create(dir.file("out")));
    // Exactly ten bytes still fit. The eleventh fails, and that failure sticks, so close() reports
    // it too.
    EXPECT_TRUE(out.append("0123456789"));
    EXPECT_FALSE(out.append("x"));
    EXPECT_FALSE(out.close());
    EXPECT_FALSE(replaceFileAtomically(dir.file("replaced"), "0123456789x"));
    EXPECT_TRUE(replaceFileAtomically(dir.file("kept"), "0123456789"));
    setFileSizeLimitForTests(std::nullopt);
    EXPECT_TRUE(replaceFileAtomically(dir.file("replaced"), "0123456789x"));
    EXPECT_EQ(readWholeFile(dir.file("replaced")), "0123456789x");
    EXPECT_EQ(entriesIn(dir.path()), 3u);  // out, kept, replaced: no temporary file
}

TEST(OutputFile, FileThatCannotBeCreatedFailsAndSoDoesWritingToIt) {
    TempDir dir;
    OutputFile out;
    EXPECT_FALSE(out.create(dir.file("no/such/folder/out")));
    // Calls on an object whose create() failed return false again, so checking close() at the end
    // is enough to notice.
    EXPECT_FALSE(out.append("x"));
    EXPECT_FALSE(out.close());
}

TEST(OutputFile, DestructorClosesTheFile) {
    TempDir dir;
    {
        // The inner scope ends the object without a close(), so the destructor has to bring the
        // bytes to the file before it is read.
        OutputFile out;
        ASSERT_TRUE(out.create(dir.file("out")));
        out.append("kept");
    }
    EXPECT_EQ(readWholeFile(dir.file("out")), "kept");
}

TEST(ReplaceFileAtomically, ReplacesTheFileKeepingItsPermissions) {
    TempDir dir;
    const std::string path = dir.file("image.zmu");
    writeFile(path, "old contents");
#ifndef _WIN32
    // 0640 is neither the 0600 that mkstemp gives nor the 0644 of a new file under the usual
    // umask, so finding it afterwards shows that the mode was carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
#endif
    ASSERT_TRUE(replaceFileAtomically(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(readWholeFile(path), std::string("new\0bytes", 9));
#ifndef _WIN32  // Windows files have no permission bits
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif
    EXPECT_EQ(entriesIn(dir.path()), 1u);  // no temporary file left
}

TEST(ReplaceFileAtomically, CreatesAFileThatDidNotExist) {
    TempDir dir;
    ASSERT_TRUE(replaceFileAtomically(dir.file("new.zmu"), "fresh"));
    EXPECT_EQ(readWholeFile(dir.file("new.zmu")), "fresh");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(ReplaceFileAtomically, FolderThatDoesNotExistFailsAndLeavesNothing) {
    TempDir dir;
    EXPECT_FALSE(replaceFileAtomically(dir.file("missing/image.zmu"), "bytes"));
    EXPECT_EQ(entriesIn(dir.path()), 0u);
}

TEST(ReplaceFileAtomically, PathThatIsAFolderFailsAndLeavesItAndNoTemporaryFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    EXPECT_FALSE(replaceFileAtomically(dir.file("sub"), "bytes"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub"));
    // The one entry is the folder sub itself.
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// The archive's files are only ever added: a name that is taken is never written over.
TEST(WriteNewFile, WritesANewFileButNeverOneThatExists) {
    TempDir dir;
    const std::string path = dir.file("record.txt");
    EXPECT_TRUE(writeNewFile(path, "first"));
    EXPECT_EQ(readWholeFile(path), "first");
    EXPECT_FALSE(writeNewFile(path, "second"));
    EXPECT_FALSE(lastFileError().empty());
    EXPECT_EQ(readWholeFile(path), "first");
}

TEST(WriteNewFile, AFailedWriteLeavesNothing) {
    TempDir dir;
    // Declared outside the block so that the checks run after the limit has ended; starting as
    // true, it cannot pass by being left unset.
    bool written = true;
    {
        FileSizeLimit limit(4096);
        written = writeNewFile(dir.file("zone.bin"), std::string(100000, 'z'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(entriesIn(dir.path()), 0u);
}

TEST(ReplaceFileAtomically, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.file("image.zmu");
    const std::string old(1000, 'o');
    writeFile(path, old);
    bool replaced = true;
    {
        FileSizeLimit limit(4096);
        replaced = replaceFileAtomically(path, std::string(100000, 'n'));
    }
    EXPECT_FALSE(replaced);
    // Writing over the file in place would have destroyed these 1000 bytes before the limit
    // stopped the write.
    EXPECT_EQ(readWholeFile(path), old);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

}  // namespace
}  // namespace zmu

namespace zmu {
namespace {

using zmu::testing::TempDir;

// A FIFO cannot be replaced by renaming: what is written goes to whoever reads it.
TEST(WriteIntoExistingFile, FifoGetsTheBytesAndStaysAFifo) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::optional<std::string> received;
    // Opening a FIFO for reading or writing normally waits for the other end, so the reader needs
    // a thread of its own. The 100011 bytes are also more than a Linux pipe holds by default, so
    // the writer depends on someone draining it.
    std::thread reader([&] { received = readWholeFile(fifo); });
    const std::string bytes = std::string("image\0bytes", 11) + std::string(100000, 'x');
    EXPECT_TRUE(writeIntoExistingFile(fifo, bytes));
    // The thread assigns received, so it may be looked at only after the join.
    reader.join();
    EXPECT_EQ(received, bytes);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(entriesIn(dir.path()), 1u);
#endif
}

TEST(WriteIntoExistingFile, DevicesAreWrittenAndAFullOneFails) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/null or /dev/full";
#endif
    EXPECT_TRUE(writeIntoExistingFile("/dev/null", "bytes"));
    // Five bytes would fit in a stream's buffer, so a false here shows that they are pushed out
    // before the result is given.
    EXPECT_FALSE(writeIntoExistingFile("/dev/full", "bytes"));
}

TEST(WriteIntoExistingFile, NothingIsCreated) {
    TempDir dir;
    // The target has to exist already, unlike with replaceFileAtomically(), which creates a
    // missing file.
    EXPECT_FALSE(writeIntoExistingFile(dir.file("missing"), "bytes"));
    EXPECT_EQ(entriesIn(dir.path()), 0u);
}

}  // namespace
}  // namespace zmu
