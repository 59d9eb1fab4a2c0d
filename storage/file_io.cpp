// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "storage/utf8_path.h"

namespace zmu {

namespace {

// No limit is the largest one.
std::atomic<std::uint64_t> fileSizeLimit{std::numeric_limits<std::uint64_t>::max()};

// Like errno: each thread has its own, so a worker's failure never explains another's.
thread_local std::string lastError;

}  // namespace

std::string lastFileError() {
    return lastError;
}

void rememberErrno(int error) {
    lastError = std::strerror(error);
}

void rememberFileError(std::string reason) {
    lastError = std::move(reason);
}

void setFileSizeLimitForTests(std::optional<std::uint64_t> bytes) {
    fileSizeLimit = bytes.value_or(std::numeric_limits<std::uint64_t>::max());
}

bool fileSizeLimitAllows(std::uint64_t size) {
    return size <= fileSizeLimit;
}

std::optional<std::string> readFileStart(const std::string& path, std::size_t maxBytes) {
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr) {
        rememberErrno(errno);
        return std::nullopt;
    }
    std::string bytes;
    // A file of known size is read straight into its string, at once: an index of hundreds of
    // megabytes is not copied again and again as the string grows.
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(pathFromUtf8(path), sizeError);
    if (!sizeError && size > 0 && size < std::numeric_limits<std::size_t>::max()) {
        bytes.resize(std::min(static_cast<std::size_t>(size), maxBytes));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    char chunk[65536];
    while (bytes.size() < maxBytes) {
        const std::size_t wanted = std::min(sizeof chunk, maxBytes - bytes.size());
        const std::size_t got = std::fread(chunk, 1, wanted, file);
        if (got == 0) {
            break;
        }
        bytes.append(chunk, got);
    }
    // A directory opens but cannot be read; that is an error, not an empty file.
    const bool readFailed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (readFailed) {
        rememberErrno(readError);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    return readFileStart(path, std::numeric_limits<std::size_t>::max());
}

OutputFile::~OutputFile() {
    close();
}

bool OutputFile::create(const std::string& path) {
    if (file_ != nullptr) {
        close();
    }
    file_ = openFile(path, "wb");
    written_ = 0;
    failed_ = file_ == nullptr;
    if (failed_) {
        rememberErrno(errno);
    }
    return !failed_;
}

bool OutputFile::append(const void* data, std::size_t size) {
    if (file_ == nullptr) {
        failed_ = true;
        return false;
    }
    if (!fileSizeLimitAllows(written_ + size)) {
        rememberErrno(ENOSPC);
        failed_ = true;
    } else if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
        rememberErrno(errno);
        failed_ = true;
    }
    written_ += size;
    return !failed_;
}

bool OutputFile::close() {
    if (file_ == nullptr) {
        return !failed_;
    }
    if (std::fflush(file_) != 0) {
        rememberErrno(errno);
        failed_ = true;
    }
    if (std::fclose(file_) != 0) {
        rememberErrno(errno);
        failed_ = true;
    }
    file_ = nullptr;
    return !failed_;
}

}  // namespace zmu
