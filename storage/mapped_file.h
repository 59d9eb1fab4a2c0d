// SPDX-License-Identifier: GPL-3.0-or-later
// A file's bytes mapped into memory, read-only: a local index of hundreds of megabytes is read as
// its pages are touched, straight from the system's file cache, instead of being copied first.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zmu {

class MappedFile {
  public:
    // nullptr when the file cannot be opened or mapped, with the reason in lastFileError(); an
    // empty file maps to no bytes.
    static std::unique_ptr<MappedFile> open(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {data_, size_}; }

  private:
    MappedFile(const char* data, std::size_t size) : data_(data), size_(size) {}
    const char* data_;
    std::size_t size_;
};

}  // namespace zmu
