#include "storage/image_file_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "storage/file_io.h"
#include "storage/image_file.h"
#include "storage/image_listing.h"
#include "storage/utf8_path.h"

namespace zmu {

namespace {

// Far more than any image with its listing; a file chosen by mistake (a video) is not read whole.
constexpr std::size_t kLargestOpenedFileBytes = 16u << 20;

// The catalog area ends in 40 zero bytes in every image; a text file or another format has
// something else there.
bool catalogPaddingIsZero(std::string_view bytes) {
    const std::string_view padding =
        bytes.substr(kImageCatalogOffset + kCatalogBytes, kCatalogAreaBytes - kCatalogBytes);
    return std::all_of(padding.begin(), padding.end(), [](char c) { return c == 0; });
}

std::string readOnlyReasonFor(const std::string& path) {
    if (!canWriteFile(path)) {
        return "the file is marked read-only";
    }
    if (!canCreateFileAt(path)) {
        return "its folder does not take the new file that each change is written to";
    }
    return {};
}

}  // namespace

std::optional<ImageFileStore> ImageFileStore::open(const std::string& givenPath,
                                                   const std::string& holder,
                                                   std::string& problem) {
    // Through a link the file it names is the image; writes replace that file, not the link.
    std::error_code error;
    const std::filesystem::path canonical =
        std::filesystem::canonical(pathFromUtf8(givenPath), error);
    const std::string path = utf8FromPath(canonical);
    std::filesystem::file_status status;
    if (!error) {
        status = std::filesystem::status(canonical, error);
    }
    if (error) {
        problem = error == std::errc::no_such_file_or_directory
                      ? "does not exist"
                      : "cannot be opened (" + error.message() + ")";
        return std::nullopt;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        problem = "is not a plain file";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(canonical, error);
    if (!error && size > kLargestOpenedFileBytes) {
        problem = "holds " + std::to_string(size) +
                  " bytes, far more than a cassette image, and is not a cassette image";
        return std::nullopt;
    }
    std::string readOnlyReason = readOnlyReasonFor(path);
    // Locked before it is read, so that no other writer changes it in between.
    std::optional<ImageFileLock> lock;
    if (readOnlyReason.empty()) {
        lock = ImageFileLock::take(path, holder, problem);
        if (!lock) {
            return std::nullopt;
        }
    }
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        problem = "cannot be read";
        return std::nullopt;
    }
    std::string reason;
    std::optional<CassetteImage> image = CassetteImage::fromFileBytes(*bytes, reason);
    if (!image) {
        problem = reason;
        return std::nullopt;
    }
    if (!catalogPaddingIsZero(*bytes)) {
        problem = "is not a cassette image: the 40 bytes that end an image's catalog are not zero";
        return std::nullopt;
    }
    ImageFileStore store(path, std::move(*image), bytes->substr(endOfDataAndListing(*bytes)));
    store.readOnlyReason_ = std::move(readOnlyReason);
    store.lock_ = std::move(lock);
    return store;
}

bool ImageFileStore::holdsBlock(int block) {
    if (block >= kCatalogFirstBlock) {
        return block < kCatalogFirstBlock + kCatalogBlocks;
    }
    return block >= 0 && block < kZoneCount * kZoneBlockStride &&
           block % kZoneBlockStride < kZoneBlocks;
}

const std::uint8_t* ImageFileStore::blockBytes(int block) const {
    if (block >= kCatalogFirstBlock) {
        return image_.catalogArea().data() +
               static_cast<std::size_t>(block - kCatalogFirstBlock) * kBlockBytes;
    }
    const auto* zone =
        reinterpret_cast<const std::uint8_t*>(image_.zone(block / kZoneBlockStride).data());
    return zone + static_cast<std::size_t>(block % kZoneBlockStride) * kBlockBytes;
}

std::uint8_t* ImageFileStore::blockBytes(int block) {
    return const_cast<std::uint8_t*>(std::as_const(*this).blockBytes(block));
}

ImageFileStore::Block ImageFileStore::block(int block) const {
    Block bytes{};
    if (holdsBlock(block)) {
        std::copy_n(blockBytes(block), kBlockBytes, bytes.begin());
    }
    return bytes;
}

bool ImageFileStore::writeBlock(int block, const Block& bytes) {
    if (readOnly() || !holdsBlock(block)) {
        return false;
    }
    std::uint8_t* held = blockBytes(block);
    if (!unflushed_.contains(block)) {
        Block inFile;
        std::copy_n(held, kBlockBytes, inFile.begin());
        unflushed_.emplace(block, inFile);
    }
    std::copy(bytes.begin(), bytes.end(), held);
    return true;
}

bool ImageFileStore::flush(std::vector<int>& restoredBlocks) {
    restoredBlocks.clear();
    if (unflushed_.empty()) {
        return true;
    }
    const std::string file = image_.fileBytes(listingNames(image_.names())) + trailer_;
    const bool written = replaceFileAtomically(path_, file, beforeRename_);
    if (!written) {
        for (const auto& [block, inFile] : unflushed_) {
            std::copy(inFile.begin(), inFile.end(), blockBytes(block));
            restoredBlocks.push_back(block);
        }
    }
    unflushed_.clear();
    return written;
}

}  // namespace zmu
