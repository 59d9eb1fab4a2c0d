// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's file steps on Windows: CREATE_NEW, FlushFileBuffers, and MoveFileExW without
// MOVEFILE_REPLACE_EXISTING, which never replaces a file.
#include <windows.h>

#include <algorithm>

#include "archive/archive_files.h"
#include "storage/file_io.h"

namespace zmu::archive {

namespace {

namespace fs = std::filesystem;

// The system's words for the last error, without the line end Windows adds.
void rememberLastError() {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size,
                            nullptr, nullptr);
        while (!reason.empty() &&
               (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) {
            reason.pop_back();
        }
    }
    if (text != nullptr) {
        LocalFree(text);
    }
    rememberFileError(reason.empty() ? "Windows error " + std::to_string(code) : reason);
}

class WindowsArchiveFiles final : public ArchiveFiles {
  public:
    bool writeNew(const fs::path& temporary, std::string_view bytes) override {
        if (!fileSizeLimitAllows(bytes.size())) {
            rememberFileError("There is not enough space on the disk");
            return false;
        }
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            rememberLastError();
            return false;
        }
        bool ok = true;
        while (ok && !bytes.empty()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
            ok = WriteFile(file, bytes.data(), chunk, &written, nullptr) != 0;
            bytes.remove_prefix(written);
        }
        ok = ok && FlushFileBuffers(file) != 0;
        if (!ok) {
            rememberLastError();
        }
        CloseHandle(file);
        if (!ok) {
            DeleteFileW(temporary.c_str());
        }
        return ok;
    }

    Published publish(const fs::path& temporary, const fs::path& final) override {
        if (MoveFileExW(temporary.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
            return Published::Done;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            DeleteFileW(temporary.c_str());
            return Published::AlreadyThere;
        }
        SetLastError(error);
        rememberLastError();
        return Published::Failed;
    }
};

}  // namespace

std::shared_ptr<ArchiveFiles> systemArchiveFiles() {
    static const std::shared_ptr<ArchiveFiles> files = std::make_shared<WindowsArchiveFiles>();
    return files;
}

unsigned long currentProcessId() {
    return static_cast<unsigned long>(GetCurrentProcessId());
}

}  // namespace zmu::archive
