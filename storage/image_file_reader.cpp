// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/image_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "layout/memory_map.h"
#include "storage/file_io.h"
#include "storage/image_file.h"
#include "storage/image_listing.h"
#include "storage/utf8_path.h"

namespace zmu {

namespace {

// The catalog area ends in 40 zero bytes in every image; a text file or another format has
// something else there.
bool catalogEndIsZero(std::string_view bytes) {
    // The caller must have checked that bytes holds at least kImageDataBytes: substr throws when
    // the offset lies past the end, and a shorter tail would be tested only in part.
    const std::string_view end =
        bytes.substr(kImageCatalogOffset + kCatalogBytes, kCatalogAreaBytes - kCatalogBytes);
    return std::all_of(end.begin(), end.end(), [](char c) { return c == 0; });
}

ImageFileRead refused(ImageFileProblem problem, std::uintmax_t size = 0) {
    ImageFileRead read;
    read.problem = problem;
    read.size = size;
    return read;
}

ImageFileRead unreadable(ImageFileProblem problem, std::string systemReason,
                         std::uintmax_t size = 0) {
    // For a file that could not be reached or read, as opposed to one refused for its content; the
    // system's wording travels along for the message.
    ImageFileRead read = refused(problem, size);
    read.systemReason = std::move(systemReason);
    return read;
}

}  // namespace

ImageFileRead checkCassetteImageBytes(std::string bytes) {
    // Zones are 4096 bytes, so 8192 bytes are a partial backup of 2 zones, while 5000 bytes fall
    // through to TooShort. So do an empty input and exactly 327680 bytes, which is all 80 zones
    // without a catalog.
    if (!bytes.empty() && bytes.size() < kImageZonesBytes && bytes.size() % kZoneImageBytes == 0) {
        ImageFileRead read = refused(ImageFileProblem::PartialBackup, bytes.size());
        read.zonesHeld = static_cast<int>(bytes.size() / kZoneImageBytes);
        // Padded to a full image so that the missing zones and the catalog read as zeros. The true
        // size and the zone count are taken from the length beforehand.
        bytes.resize(kImageDataBytes, '\0');
        read.partialImage = CassetteImage::fromFileBytes(bytes);
        return read;
    }
    // Has to come before the catalog test, which reads up to the last byte of the data.
    if (bytes.size() < kImageDataBytes) {
        return refused(ImageFileProblem::TooShort, bytes.size());
    }
    // Repeated here for bytes that did not come through the size check on a file, and for a file
    // that grew after it.
    if (bytes.size() > kLargestImageFileRead) {
        return refused(ImageFileProblem::TooLarge, bytes.size());
    }
    if (!catalogEndIsZero(bytes)) {
        return refused(ImageFileProblem::CatalogEndNotZero, bytes.size());
    }
    ImageFileRead read;
    read.size = bytes.size();
    read.image = CassetteImage::fromFileBytes(bytes);
    read.otherBytesStart = endOfDataAndListing(bytes);
    // Moved last, because both the image and otherBytesStart are worked out from bytes.
    read.bytes = std::move(bytes);
    return read;
}

ImageFileRead readCassetteImageFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Followed through links: the file a link names is the image.
    const fs::path filePath = pathFromUtf8(path);
    // The kind and size are settled before the file is opened, so a pipe or device, where a read
    // could block, is turned away unopened.
    const fs::file_status status = fs::status(filePath, error);
    // Tested before error, which may be set for a missing path as well and would then report it as
    // unreadable.
    if (status.type() == fs::file_type::not_found) {
        return unreadable(ImageFileProblem::Missing, std::generic_category().message(ENOENT));
    }
    if (error) {
        return unreadable(ImageFileProblem::CannotRead, error.message());
    }
    if (status.type() != fs::file_type::regular) {
        return refused(ImageFileProblem::NotAPlainFile);
    }
    const std::uintmax_t size = fs::file_size(filePath, error);
    if (error) {
        return unreadable(ImageFileProblem::CannotRead, error.message());
    }
    // Stops at anything above 16 << 20, which is 16777216 bytes, before any of it is loaded.
    if (size > kLargestImageFileRead) {
        return refused(ImageFileProblem::TooLarge, size);
    }
    // One byte more than the limit, so that a file that grew since it was measured is still seen
    // to be too large.
    std::optional<std::string> bytes = readFileStart(path, kLargestImageFileRead + 1);
    if (!bytes) {
        return unreadable(ImageFileProblem::CannotRead, lastFileError(), size);
    }
    return checkCassetteImageBytes(std::move(*bytes));
}

// The system's reason is not part of the text; it stays in systemReason for the caller to add.
std::string imageFileProblemText(const ImageFileRead& read) {
    const std::string size = std::to_string(read.size);
    // Without a default label, compilers can warn when a new problem has no text here; the return
    // after the switch covers values outside the enumeration.
    switch (read.problem) {
        case ImageFileProblem::None:
            return {};
        case ImageFileProblem::Missing:
            return "does not exist";
        case ImageFileProblem::NotAPlainFile:
            return "is not a plain file";
        case ImageFileProblem::CannotRead:
            return "cannot be read";
        case ImageFileProblem::TooShort:
            return "is not a cassette image: it holds " + size +
                   " bytes; a cassette image holds at least " + std::to_string(kImageDataBytes);
        case ImageFileProblem::PartialBackup:
            // zonesHeld is at least 1 here, since empty input is never a partial backup. With 2
            // zones held, the labels are those of indexes 0 and 1.
            return "is a partial backup, kept by a save that stopped: it holds zones " +
                   std::to_string(zoneLabel(0)) + " to " +
                   std::to_string(zoneLabel(read.zonesHeld - 1)) +
                   " of the 80 and no catalog, not a whole cassette";
        case ImageFileProblem::TooLarge:
            return "is not a cassette image: it holds " + size +
                   " bytes, far more than a cassette image with its listing";
        case ImageFileProblem::CatalogEndNotZero:
            return "is not a cassette image: the 40 bytes that end an image's catalog are not "
                   "zero";
    }
    return {};
}

}  // namespace zmu
