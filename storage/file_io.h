// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reading and writing that reports every failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zmu {

// Every path is UTF-8, on every platform.

// The system's reason for the last failure of a function here on this thread, as the system words
// it ("Permission denied", "No such file or directory"), for the message that reports the failure.
// Empty when the failure had no reason from the system (a limit set for tests).
std::string lastFileError();
// Records the reason for a failure that the system gave in errno.
void rememberErrno(int error);
// Records a reason that is not one of the system's.
void rememberFileError(std::string reason);
// Keeps the reason of the system call that failed last on this thread (errno, or GetLastError on
// Windows) in the system's words.
void rememberLastSystemError();

// Reads the whole file; nullopt when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);
// The file's first maxBytes bytes, or all of it when it is shorter; nullopt when it cannot be
// opened or read. A file chosen by mistake (a video, a disk image) is never loaded whole.
std::optional<std::string> readFileStart(const std::string& path, std::size_t maxBytes);

// A file written in pieces. Every failed write, flush or close is remembered, so that a full disk
// is never reported as success.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file, or empties it when it exists.
    bool create(const std::string& path);
    bool append(const void* data, std::size_t size);
    bool append(std::string_view bytes) { return append(bytes.data(), bytes.size()); }
    // Flushes and closes; false when anything written since create() did not reach the file.
    bool close();
    bool isOpen() const { return file_ != nullptr; }
    bool failed() const { return failed_; }

  private:
    std::FILE* file_ = nullptr;
    std::uint64_t written_ = 0;
    bool failed_ = false;
};

// std::fopen for a UTF-8 path; the mode as std::fopen takes it.
std::FILE* openFile(const std::string& path, const char* mode);

// False when path names a file marked read-only or one this user may not change.
bool canWriteFile(const std::string& path);

// True when the folder of path takes new files and path names a plain file or nothing yet (never
// a folder, a device or a pipe, which replaceFileAtomically would destroy). Asked before a command
// does other work, so that a save that cannot end well does not start.
bool canCreateFileAt(const std::string& path);

// Writes bytes to a temporary file next to path and renames it over path, so an interrupted run
// leaves the old file whole. beforeRename, when given, runs once the new file is complete and
// synced, just before the rename: false abandons the replacement. Tests interrupt a replacement
// there, where a crash would.
bool replaceFileAtomically(const std::string& path, std::string_view bytes,
                           const std::function<bool()>& beforeRename = {});

// Creates path, which must not exist yet, writes bytes and syncs them to the disk; false with the
// reason in lastFileError(), and then nothing of the file is left.
bool writeNewFile(const std::string& path, std::string_view bytes);

// Writes bytes into a file that exists and is not replaced by renaming: a FIFO, a terminal or a
// character device such as /dev/null. It is opened for writing only, neither created nor
// truncated, so a renamed copy never takes the place of the device. False when it cannot be opened
// or a write fails.
bool writeIntoExistingFile(const std::string& path, std::string_view bytes);

// A disk that fills up, for tests: while a limit is set, every write here that would make a file
// longer than it fails as on a full disk. nullopt lifts it.
void setFileSizeLimitForTests(std::optional<std::uint64_t> bytes);
// False when a file growing to size would pass the limit set for tests.
bool fileSizeLimitAllows(std::uint64_t size);

}  // namespace zmu
