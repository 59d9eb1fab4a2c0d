#include "tools/zmutool/files.h"

#include <filesystem>
#include <system_error>

#include "storage/file_io.h"
#include "storage/text_file.h"
#include "storage/utf8_path.h"
#include "tools/zmutool/exit_codes.h"

namespace zmu::tool {

namespace fs = std::filesystem;

namespace {

// An error line for a path that names no file to read; false when there is one.
bool reportMissingInput(const std::string& path, Io io) {
    std::error_code ec;
    const fs::path file = pathFromUtf8(path);
    if (!fs::exists(file, ec)) {
        reportError(io, kExitUsageOrFile, path, "no such file");
        return true;
    }
    if (fs::is_directory(file, ec)) {
        reportError(io, kExitUsageOrFile, path, "is a folder, not a file");
        return true;
    }
    return false;
}

bool replaceRegularFile(const std::string& path, std::string_view bytes, Io io) {
    std::error_code ec;
    std::string target = path;
    if (fs::is_symlink(pathFromUtf8(path), ec)) {
        const fs::path resolved = fs::canonical(pathFromUtf8(path), ec);
        if (!ec) {
            target = utf8FromPath(resolved);
        }
    }
    // Renaming over a file needs only a writable folder; a file the user may not write stays.
    if (fs::exists(pathFromUtf8(target), ec) && !canWriteFile(target)) {
        reportError(io, kExitUsageOrFile, path, "is not writable");
        return false;
    }
    if (!replaceFileAtomically(target, bytes)) {
        reportError(io, kExitUsageOrFile, path, "cannot be written");
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> readProgramFile(const std::string& path, Io io) {
    if (reportMissingInput(path, io)) {
        return std::nullopt;
    }
    ProgramTextFile file = readProgramTextFile(path);
    if (file.problem != TextFileProblem::None) {
        reportError(io, kExitUsageOrFile, path, textFileProblemText(file));
        return std::nullopt;
    }
    return std::move(file.bytes);
}

std::optional<ImageFileRead> readImageFile(const std::string& path, Io io) {
    ImageFileRead read = readCassetteImageFile(path);
    if (!read.image) {
        reportError(io, kExitUsageOrFile, path, imageFileProblemText(read));
        return std::nullopt;
    }
    return read;
}

bool writeOutputFile(const std::string& path, std::string_view bytes, Io io) {
    std::error_code ec;
    // Followed through links: /dev/stdout leads to a terminal or a pipe, which must stay one.
    switch (fs::status(pathFromUtf8(path), ec).type()) {
        case fs::file_type::directory:
            reportError(io, kExitUsageOrFile, path, "is a folder, not a file");
            return false;
        case fs::file_type::fifo:
        case fs::file_type::character:
            if (!writeIntoExistingFile(path, bytes)) {
                reportError(io, kExitUsageOrFile, path, "cannot be written");
                return false;
            }
            return true;
        case fs::file_type::block:
        case fs::file_type::socket:
        case fs::file_type::unknown:
            reportError(io, kExitUsageOrFile, path,
                        "is neither a regular file nor a FIFO or a character device such as a "
                        "terminal; left as it is");
            return false;
        default:  // regular, not found, or not to be told (the replacement then reports)
            return replaceRegularFile(path, bytes, io);
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(pathFromUtf8(a), pathFromUtf8(b), ec) && !ec;
}

}  // namespace zmu::tool
