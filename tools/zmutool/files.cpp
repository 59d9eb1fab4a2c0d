// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "layout/memory_map.h"
#include "storage/file_io.h"
#include "storage/text_file.h"
#include "storage/utf8_path.h"
#include "tools/zmutool/exit_codes.h"

namespace zmu::tool {

namespace fs = std::filesystem;

namespace {

// Used in messages only: inputName puts it where a path would stand, so an error line never shows
// a bare "-" as the name of what was read.
constexpr std::string_view kStandardInput = "standard input";
constexpr std::string_view kStandardOutput = "standard output";

// " (Permission denied)": the system's reason after a failure's message, when there is one.
std::string becauseOf(const std::string& systemReason) {
    // The leading space is part of the result, so callers append it straight to their message:
    // "cannot be written" with the reason "No space left on device" becomes "cannot be written (No
    // space left on device)".
    return systemReason.empty() ? std::string() : " (" + systemReason + ")";
}

// At most maxBytes of standard input; nullopt after an error line when it cannot be read.
std::optional<std::string> readStandardInput(std::size_t maxBytes, Io io) {
    if (io.in == nullptr) {
        reportError(io, kExitUsageOrFile, kStandardInput, "cannot be read (there is none)");
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    // Stops at maxBytes even when the input never ends. With maxBytes 100000 the first round asks
    // for 65536 bytes and the second for the remaining 34464.
    while (bytes.size() < maxBytes) {
        const std::size_t wanted = std::min(sizeof chunk, maxBytes - bytes.size());
        io.in->read(chunk, static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(io.in->gcount());
        bytes.append(chunk, got);
        // A short count means the end of the input or a failure; the bytes that did arrive are
        // already appended, and the test after the loop tells the two apart.
        if (got < wanted) {
            break;
        }
    }
    // Reaching the end sets only the eof and fail bits, so testing for fail here would refuse
    // every input that ends normally. The bad bit stands for a real read error.
    if (io.in->bad()) {
        reportError(io, kExitUsageOrFile, kStandardInput, "cannot be read");
        return std::nullopt;
    }
    return bytes;
}

// Replaces the file at target by renaming a complete new one over it; messages name path. The
// rename replaces the folder's entry itself: were it a link, the link would go and the file it
// points to would stay.
bool replaceFile(const std::string& path, const std::string& target, std::string_view bytes,
                 Io io) {
    std::error_code ec;
    // Renaming over a file needs only a writable folder; a file the user may not write stays.
    if (fs::exists(pathFromUtf8(target), ec) && !canWriteFile(target)) {
        // canWriteFile answers only yes or no, so the reason is built from EACCES to read like the
        // system's own.
        reportError(io, kExitUsageOrFile, path,
                    "is not writable" + becauseOf(std::generic_category().message(EACCES)));
        return false;
    }
    if (!replaceFileAtomically(target, bytes)) {
        // The reason is fetched right after the failed write, before another file operation can
        // take its place.
        reportError(io, kExitUsageOrFile, path, "cannot be written" + becauseOf(lastFileError()));
        return false;
    }
    return true;
}

// Resolves a link first, so that the rename in replaceFile lands on the file behind it and the
// link survives. Messages still name the path the user gave, not the resolved one.
bool replaceRegularFile(const std::string& path, std::string_view bytes, Io io) {
    std::error_code ec;
    std::string target = path;
    if (fs::is_symlink(pathFromUtf8(path), ec)) {
        const fs::path resolved = fs::canonical(pathFromUtf8(path), ec);
        // When the link cannot be resolved, target stays equal to path and replaceFile works on
        // that entry.
        if (!ec) {
            target = utf8FromPath(resolved);
        }
    }
    return replaceFile(path, target, bytes, io);
}

bool writeStandardOutput(std::string_view bytes, Io io) {
    errno = 0;  // a stream keeps no reason of its own: the failed write leaves it here
    io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Without the flush the bytes could wait in the stream's buffer, and a full disk would show
    // only after this function had reported success.
    io.out.flush();
    if (!io.out) {
        // Copied before the message is built, since the library calls made for it may change
        // errno. Zero means that no reason was left, and becauseOf then adds nothing.
        const int error = errno;
        reportError(io, kExitUsageOrFile, kStandardOutput,
                    "cannot be written" +
                        becauseOf(error != 0 ? std::generic_category().message(error) : ""));
        return false;
    }
    return true;
}

}  // namespace

// Compares the whole text, so "./-" still names an ordinary file called "-".
bool isStandardStream(const std::string& path) {
    return path == kStandardStream;
}

std::string inputName(const std::string& path) {
    return isStandardStream(path) ? std::string(kStandardInput) : path;
}

std::optional<std::string> readProgramFile(const std::string& path, Io io) {
    ProgramTextFile file;
    if (isStandardStream(path)) {
        // One byte over the limit is enough for checkProgramTextBytes to see that the text is too
        // large, without reading the rest of it.
        std::optional<std::string> bytes = readStandardInput(kMaxProgramTextBytes + 1, io);
        if (!bytes) {
            // readStandardInput has already written the error line; another here would break the
            // rule of one line per failure.
            return std::nullopt;
        }
        file = checkProgramTextBytes(std::move(*bytes));
    } else {
        file = readProgramTextFile(path);
    }
    if (file.problem != TextFileProblem::None) {
        reportError(io, kExitUsageOrFile, inputName(path),
                    textFileProblemText(file) + becauseOf(file.systemReason));
        return std::nullopt;
    }
    // A member of a local object is not moved on return by itself; the explicit move avoids
    // copying the text.
    return std::move(file.bytes);
}

namespace {

// Shared by the two image readers. readable turns false only when standard input failed and its
// error line is already written; a file that was refused leaves it true, with the reason in the
// result for the caller to report.
ImageFileRead readImageOrPartial(const std::string& path, Io io, bool& readable) {
    ImageFileRead read;
    readable = true;
    if (isStandardStream(path)) {
        std::optional<std::string> bytes = readStandardInput(kLargestImageFileRead + 1, io);
        if (!bytes) {
            readable = false;
            return read;
        }
        read = checkCassetteImageBytes(std::move(*bytes));
    } else {
        read = readCassetteImageFile(path);
    }
    return read;
}

}  // namespace

std::optional<ImageFileRead> readImageFile(const std::string& path, Io io) {
    bool readable = true;
    ImageFileRead read = readImageOrPartial(path, io, readable);
    if (!readable) {
        return std::nullopt;
    }
    if (!read.image) {
        reportError(io, kExitUsageOrFile, inputName(path),
                    imageFileProblemText(read) + becauseOf(read.systemReason));
        return std::nullopt;
    }
    return read;
}

std::optional<ImageFileRead> readImageZones(const std::string& path, Io io) {
    bool readable = true;
    ImageFileRead read = readImageOrPartial(path, io, readable);
    if (!readable) {
        return std::nullopt;
    }
    // Tested before the check for a missing image, so that a partial backup becomes a warning and
    // a usable result instead of an error.
    if (read.problem == ImageFileProblem::PartialBackup) {
        // Zone indexes start at 0 and labels at 101. With zonesHeld 30 the zones held are indexes
        // 0 to 29, labels 101 to 130, and the missing ones are labels 131 to 180.
        reportWarning(io, inputName(path),
                      "a partial backup, kept by a save that stopped: it holds zones " +
                          std::to_string(zoneLabel(0)) + " to " +
                          std::to_string(zoneLabel(read.zonesHeld - 1)) + "; zones " +
                          std::to_string(zoneLabel(read.zonesHeld)) + " to " +
                          std::to_string(zoneLabel(kZoneCount - 1)) +
                          " and the catalog (the names) are missing");
        // Callers then find the zones in image whichever kind of file was read; problem keeps its
        // value and still tells a partial backup apart.
        read.image = std::move(read.partialImage);
        // A moved-from optional still counts as holding a value, so it is emptied explicitly.
        read.partialImage.reset();
        return read;
    }
    if (!read.image) {
        reportError(io, kExitUsageOrFile, inputName(path),
                    imageFileProblemText(read) + becauseOf(read.systemReason));
        return std::nullopt;
    }
    // A complete image gets the full count, so a caller can use zonesHeld as its loop bound in
    // both cases.
    read.zonesHeld = kZoneCount;
    return read;
}

bool writeOutputFile(const std::string& path, std::string_view bytes, Io io) {
    if (isStandardStream(path)) {
        return writeStandardOutput(bytes, io);
    }
    std::error_code ec;
    // Followed through links: /dev/stdout leads to a terminal or a pipe, which must stay one.
    switch (fs::status(pathFromUtf8(path), ec).type()) {
        case fs::file_type::directory:
            reportError(io, kExitUsageOrFile, path, "is a folder, not a file");
            return false;
        case fs::file_type::fifo:
        case fs::file_type::character:
            // A rename would put a regular file where the FIFO or device stood, and whoever reads
            // from it would get nothing.
            if (!writeIntoExistingFile(path, bytes)) {
                reportError(io, kExitUsageOrFile, path,
                            "cannot be written" + becauseOf(lastFileError()));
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

bool writePlainFileInFolder(const std::string& path, std::string_view bytes, Io io) {
    std::error_code ec;
    // The entry itself, not what a link in its place points to.
    switch (fs::symlink_status(pathFromUtf8(path), ec).type()) {
        case fs::file_type::regular:
        case fs::file_type::not_found:
            // Path serves as both name and target: only a plain file or a free name gets here, so
            // there is no link to resolve.
            return replaceFile(path, path, bytes, io);
        case fs::file_type::symlink:
            reportError(io, kExitUsageOrFile, path,
                        "is a symbolic link; left as it is, and so is the file it points to");
            return false;
        case fs::file_type::directory:
            reportError(io, kExitUsageOrFile, path, "is a folder, not a file; left as it is");
            return false;
        default:
            reportError(io, kExitUsageOrFile, path,
                        "is not a plain file (a FIFO, a device or a socket); left as it is");
            return false;
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    if (isStandardStream(a) || isStandardStream(b)) {
        return false;
    }
    std::error_code ec;
    // Compares the files themselves, so "a.zmu" and "./a.zmu" match, as do two hard links. An
    // error, such as a missing file, counts as not the same.
    return fs::equivalent(pathFromUtf8(a), pathFromUtf8(b), ec) && !ec;
}

}  // namespace zmu::tool
