#include "tools/zmutool/files.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "storage/file_io.h"
#include "tools/zmutool/exit_codes.h"

namespace zmu::tool {

namespace fs = std::filesystem;

std::optional<std::string> readInputFile(const std::string& path, Io io) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        reportError(io, kExitUsageOrFile, path, "no such file");
        return std::nullopt;
    }
    if (fs::is_directory(path, ec)) {
        reportError(io, kExitUsageOrFile, path, "is a folder, not a file");
        return std::nullopt;
    }
    std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        reportError(io, kExitUsageOrFile, path, "cannot be read");
    }
    return bytes;
}

std::optional<CassetteImage> readImageFile(const std::string& path, Io io, std::string* fileBytes) {
    std::optional<std::string> bytes = readInputFile(path, io);
    if (!bytes) {
        return std::nullopt;
    }
    std::string reason;
    std::optional<CassetteImage> image = CassetteImage::fromFileBytes(*bytes, reason);
    if (!image) {
        reportError(io, kExitUsageOrFile, path, "not a cassette image: " + reason);
        return std::nullopt;
    }
    if (fileBytes != nullptr) {
        *fileBytes = std::move(*bytes);
    }
    return image;
}

bool writeOutputFile(const std::string& path, std::string_view bytes, Io io) {
    std::error_code ec;
    std::string target = path;
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec) {
            target = resolved.string();
        }
    }
    if (fs::is_directory(target, ec)) {
        reportError(io, kExitUsageOrFile, path, "is a folder, not a file");
        return false;
    }
    // Renaming over a file needs only a writable folder; a file the user may not write stays.
    if (fs::exists(target, ec) && ::access(target.c_str(), W_OK) != 0) {
        reportError(io, kExitUsageOrFile, path, "is not writable");
        return false;
    }
    if (!replaceFileAtomically(target, bytes)) {
        reportError(io, kExitUsageOrFile, path, "cannot be written");
        return false;
    }
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace zmu::tool
