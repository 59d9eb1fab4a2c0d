#include "storage/file_start.h"

#include <cstdio>

namespace zmu {

std::optional<std::string> readFileStart(const std::string& path, std::size_t maxBytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string bytes(maxBytes, '\0');
    std::size_t got = 0;
    while (got < maxBytes) {
        const std::size_t read = std::fread(bytes.data() + got, 1, maxBytes - got, file);
        if (read == 0) {
            break;
        }
        got += read;
    }
    // A directory opens but cannot be read: an error, not an empty file.
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace zmu
