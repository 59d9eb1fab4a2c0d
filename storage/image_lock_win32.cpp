// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows half of the image lock: LockFileEx on the lock file.
#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "codec/win_utf8.h"
#include "storage/image_lock.h"
#include "storage/utf8_path.h"

namespace zmu {

namespace {

// A holder that ends its lock deletes the file, which stays "delete pending" until every handle
// on it closes: an opener meanwhile cannot open it, or holds a lock on a file about to go, and
// tries again a moment later.
constexpr int kAttempts = 20;
constexpr DWORD kRetryMilliseconds = 25;

// Windows locks are mandatory: the locked byte lies far past the holder's name, which a second
// opener reads.
constexpr DWORD kLockedByteHigh = 0x40000000;

OVERLAPPED lockedByte() {
    OVERLAPPED where{};
    where.OffsetHigh = kLockedByteHigh;
    return where;
}

std::string lockFileText(HANDLE file) {
    std::array<char, 256> text{};
    OVERLAPPED start{};
    DWORD got = 0;
    if (ReadFile(file, text.data(), static_cast<DWORD>(text.size() - 1), &got, &start) == 0) {
        got = 0;
    }
    return std::string(text.data(), got);
}

bool deletePending(HANDLE file) {
    FILE_STANDARD_INFO info{};
    return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) != 0 &&
           info.DeletePending != 0;
}

std::string computerName() {
    std::array<wchar_t, MAX_COMPUTERNAME_LENGTH + 1> name{};
    DWORD size = static_cast<DWORD>(name.size());
    const std::optional<std::string> utf8 = GetComputerNameW(name.data(), &size) != 0
                                                ? utf8FromWide(std::wstring(name.data(), size))
                                                : std::nullopt;
    return utf8 && !utf8->empty() ? *utf8 : "this computer";
}

void writeHolder(HANDLE file, const std::string& text) {
    // The lock holds all the same if this fails; only the holder's name would be missing.
    OVERLAPPED start{};
    DWORD written = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, &start);
}

std::string systemMessage(DWORD error) {
    return std::system_category().message(static_cast<int>(error));
}

// What became of a lock file this process may not open for writing: gone or going (try again),
// held by a running program, or still there.
enum class Leftover { Removed, Held, Stays };

// A lock file that cannot be opened for writing: marked read-only (copied from a read-only medium,
// say) or another user's. When no program holds it any more (one that crashed left it behind), it
// is removed, as far as the folder allows; whyNot says what stands in the way otherwise.
Leftover removeLeftLockFile(const std::string& lockPath, std::string& whyNot,
                            const std::function<std::string(HANDLE)>& holderOf) {
    const std::wstring path = pathFromUtf8(lockPath).wstring();
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Delete pending, or gone already: the path is about to be free.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_FILE_NOT_FOUND) {
            return Leftover::Removed;
        }
        whyNot = "cannot be locked for writing: the lock file " + lockPath + " cannot be opened (" +
                 systemMessage(error) + ")";
        return Leftover::Stays;
    }
    Leftover result = Leftover::Removed;
    OVERLAPPED where = lockedByte();
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where) ==
        0) {
        whyNot = holderOf(file) + "; close it there first";
        result = Leftover::Held;
    } else if (!deletePending(file)) {
        // Removed while this process holds it, so nobody takes it in between.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
        }
        if (DeleteFileW(path.c_str()) == 0) {
            whyNot = "cannot be locked for writing: the lock file " + lockPath +
                     " was left behind and no program holds it any more, but this user may not " +
                     "remove it (" + systemMessage(GetLastError()) + "); remove it as its " +
                     "owner or as an administrator, or ask them to";
            result = Leftover::Stays;
        }
    }
    CloseHandle(file);
    return result;
}

}  // namespace

std::optional<ImageFileLock> ImageFileLock::take(const std::string& imagePath,
                                                 const std::string& holder, std::string& whyNot,
                                                 const std::string& heldBy) {
    const std::string lockPath = lockPathFor(imagePath);
    DWORD openError = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            Sleep(kRetryMilliseconds);
        }
        const HANDLE file =
            CreateFileW(pathFromUtf8(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            openError = GetLastError();
            if (openError != ERROR_ACCESS_DENIED) {
                break;
            }
            const auto holderOf = [&heldBy](HANDLE lockFile) {
                return heldBy + " " + holderFromText(lockFileText(lockFile));
            };
            switch (removeLeftLockFile(lockPath, whyNot, holderOf)) {
                case Leftover::Removed:
                    continue;
                case Leftover::Held:
                case Leftover::Stays:
                    return std::nullopt;
            }
        }
        openError = ERROR_SUCCESS;
        OVERLAPPED where = lockedByte();
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &where) == 0) {
            const DWORD error = GetLastError();
            whyNot =
                error == ERROR_LOCK_VIOLATION
                    ? heldBy + " " + holderFromText(lockFileText(file)) + "; close it there first"
                    : "cannot be locked for writing (" + systemMessage(error) + ")";
            CloseHandle(file);
            return std::nullopt;
        }
        if (deletePending(file)) {
            CloseHandle(file);
            continue;
        }
        writeHolder(file, holderLine(holder, GetCurrentProcessId(), computerName()));
        return ImageFileLock(reinterpret_cast<std::intptr_t>(file), lockPath);
    }
    whyNot = openError != ERROR_SUCCESS
                 ? "cannot be locked for writing: the lock file " + lockPath +
                       " cannot be created (" + systemMessage(openError) + ")"
                 : "cannot be locked for writing: its lock file " + lockPath + " keeps changing";
    return std::nullopt;
}

void ImageFileLock::release() {
    if (handle_ == kNoHandle) {
        return;
    }
    // Deleted while still held, so nobody takes a lock on a file that is about to go.
    DeleteFileW(pathFromUtf8(lockPath_).c_str());
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kNoHandle;
}

}  // namespace zmu
