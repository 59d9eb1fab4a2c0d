// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows half of file_io: wide names, FlushFileBuffers and MoveFileExW.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "storage/file_io.h"
#include "storage/utf8_path.h"

namespace zmu {

namespace {

namespace fs = std::filesystem;

// Closes the handle when it goes out of scope.
class Handle {
  public:
    // Takes ownership of the handle. INVALID_HANDLE_VALUE, which CreateFileW returns on failure,
    // stands for nothing to close.
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    // A copy would close the same handle a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Called directly where the result matters, since the destructor drops it. The handle is
    // forgotten even when CloseHandle fails, so a later call does nothing and returns true.
    bool close() {
        const bool closed = !valid() || CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE handle_;
};

// Whether a call succeeded; when not, its reason is kept for the message.
bool succeeded(bool result) {
    if (!result) {
        rememberLastSystemError();
    }
    return result;
}

// Opens a new file next to path that no one else uses.
HANDLE createTemporaryNextTo(const fs::path& path, fs::path& tempPath) {
    // Together with the process id this keeps names apart between threads and between processes.
    static std::atomic<unsigned> counter{0};
    const std::wstring stem =
        L"." + path.filename().wstring() + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path.parent_path() / (stem + std::to_wstring(counter++));
        // CREATE_NEW fails on a name already in use instead of opening that file. The share mode
        // of 0 keeps others from opening the new file until the handle is closed.
        const HANDLE handle = CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        // Just a taken name leads to another attempt; any other error is kept and returned at
        // once.
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            if (handle == INVALID_HANDLE_VALUE) {
                rememberLastSystemError();
            }
            return handle;
        }
    }
    rememberLastSystemError();
    return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE handle, std::string_view bytes) {
    if (!fileSizeLimitAllows(bytes.size())) {
        // No Windows call has failed here, so the reason comes from an errno value and not from
        // GetLastError.
        rememberErrno(ENOSPC);
        return false;
    }
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit length, so larger data goes in pieces of at most 1 GiB: 2.5 GiB
        // is written as 1, 1 and 0.5.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        // Zero bytes written counts as a failure too; otherwise the loop would offer the same
        // bytes for ever.
        if (WriteFile(handle, bytes.data(), wanted, &written, nullptr) == 0 || written == 0) {
            rememberLastSystemError();
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// The temporary file goes into the target's folder, which a bare file name leaves unnamed.
fs::path absolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(pathFromUtf8(path), error);
    // When the path cannot be made absolute it is used as given, and the file call that follows
    // reports what is wrong.
    return error ? pathFromUtf8(path) : absolute;
}

}  // namespace

// Without the full stop and line end that Windows ends its reasons with.
void rememberLastSystemError() {
    std::string reason = std::system_category().message(static_cast<int>(GetLastError()));
    // "Access is denied.\r\n" becomes "Access is denied", which fits inside a longer message.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.' || reason.back() == ' ')) {
        reason.pop_back();
    }
    rememberFileError(std::move(reason));
}

std::FILE* openFile(const std::string& path, const char* mode) {
    // Widened character by character, which is enough for the plain ASCII modes such as "rb".
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(pathFromUtf8(path).c_str(), wideMode.c_str());
}

bool canWriteFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(pathFromUtf8(path).c_str());
    // A path that does not exist gives INVALID_FILE_ATTRIBUTES and so counts as not writable.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

bool canCreateFileAt(const std::string& path) {
    const fs::path target = absolutePath(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // Invalid attributes, as for a target that does not exist yet, are no refusal; the probe below
    // decides.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return false;
    }
    // Windows tells whether a folder takes files only by trying.
    fs::path probePath;
    Handle probe(createTemporaryNextTo(target, probePath));
    if (!probe.valid()) {
        return false;
    }
    // The probe was opened without sharing, so DeleteFileW would fail while the handle is open.
    probe.close();
    DeleteFileW(probePath.c_str());
    return true;
}

bool replaceFileAtomically(const std::string& path, std::string_view bytes,
                           const std::function<bool()>& beforeRename) {
    const fs::path target = absolutePath(path);
    fs::path tempPath;
    Handle file(createTemporaryNextTo(target, tempPath));
    if (!file.valid()) {
        return false;
    }
    bool ok = writeAll(file.get(), bytes);
    // The flush needs the open handle and must precede the move, so that the target's name never
    // passes to data still held in a cache.
    ok = ok && succeeded(FlushFileBuffers(file.get()) != 0);
    // Closed before the move and the delete, which the unshared handle would block. close stands
    // first so that it runs after a failed write too.
    ok = succeeded(file.close()) && ok;
    ok = ok && (!beforeRename || beforeRename());
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on the disk.
    ok = ok && succeeded(MoveFileExW(tempPath.c_str(), target.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0);
    if (!ok) {
        // Also reached when beforeRename returned false; the target has not been touched then.
        DeleteFileW(tempPath.c_str());
    }
    return ok;
}

bool writeNewFile(const std::string& path, std::string_view bytes) {
    const fs::path target = pathFromUtf8(path);
    // An existing file makes CREATE_NEW fail and the function return early, so the delete below
    // meets just a file created here.
    Handle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        rememberLastSystemError();
        return false;
    }
    bool ok = writeAll(file.get(), bytes) && succeeded(FlushFileBuffers(file.get()) != 0);
    // The handle has to be closed before DeleteFileW can remove the file.
    ok = succeeded(file.close()) && ok;
    if (!ok) {
        DeleteFileW(target.c_str());
    }
    return ok;
}

bool writeIntoExistingFile(const std::string& path, std::string_view bytes) {
    // The share flags let the open succeed beside a process that already has the target open for
    // reading or writing. OPEN_EXISTING fails rather than create a file.
    Handle file(CreateFileW(pathFromUtf8(path).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        rememberLastSystemError();
        return false;
    }
    const bool written = writeAll(file.get(), bytes);
    return file.close() && written;
}

}  // namespace zmu
