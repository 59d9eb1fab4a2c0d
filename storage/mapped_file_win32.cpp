// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows half of MappedFile: CreateFileMappingW and MapViewOfFile. The file is opened so that
// other programs may still read, rename and delete it.
#include <windows.h>

#include <filesystem>

#include "storage/file_io.h"
#include "storage/mapped_file.h"
#include "storage/utf8_path.h"

namespace zmu {

std::unique_ptr<MappedFile> MappedFile::open(const std::string& path) {
    const HANDLE file = CreateFileW(pathFromUtf8(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        rememberLastSystemError();
        return nullptr;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) == 0) {
        rememberLastSystemError();
        CloseHandle(file);
        return nullptr;
    }
    if (size.QuadPart == 0) {
        CloseHandle(file);
        return std::unique_ptr<MappedFile>(new MappedFile(nullptr, 0));
    }
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* data =
        mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (data == nullptr) {
        rememberLastSystemError();
    }
    // The view keeps the file and the mapping.
    if (mapping != nullptr) {
        CloseHandle(mapping);
    }
    CloseHandle(file);
    if (data == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<MappedFile>(
        new MappedFile(static_cast<const char*>(data), static_cast<std::size_t>(size.QuadPart)));
}

MappedFile::~MappedFile() {
    if (size_ > 0) {
        UnmapViewOfFile(data_);
    }
}

}  // namespace zmu
