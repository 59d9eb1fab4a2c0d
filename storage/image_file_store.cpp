// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/image_file_store.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "storage/file_io.h"
#include "storage/image_file_reader.h"
#include "storage/image_listing.h"
#include "storage/utf8_path.h"

namespace zmu {

namespace {

// An empty result means that the image may be written, and open() takes the lock only then. When
// both checks would fail, the file's own mark is the reason given.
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
    // Through a link the file it names is the image; writes replace that file, not the link. A
    // path that cannot be resolved is read as given, and the reader says what is wrong with it.
    std::error_code error;
    std::string path = givenPath;
    const std::filesystem::path canonical =
        std::filesystem::canonical(pathFromUtf8(givenPath), error);
    if (!error) {
        path = utf8FromPath(canonical);
    }
    std::string readOnlyReason;
    // Locked before it is read, so that no other writer changes it in between.
    std::optional<ImageFileLock> lock;
    // Anything but a regular file skips the lock, so a mistyped path leaves no lock file behind. A
    // read-only image skips it too, since this store never writes one.
    if (std::filesystem::is_regular_file(pathFromUtf8(path), error)) {
        readOnlyReason = readOnlyReasonFor(path);
        if (readOnlyReason.empty()) {
            lock = ImageFileLock::take(path, holder, problem);
            if (!lock) {
                return std::nullopt;
            }
        }
    }
    ImageFileRead read = readCassetteImageFile(path);
    // Returning here destroys lock, which releases it, so a refused image does not stay locked.
    if (!read.image) {
        problem = imageFileProblemText(read);
        return std::nullopt;
    }
    ImageFileStore store(path, std::move(*read.image), read.bytes.substr(read.otherBytesStart));
    store.readOnlyReason_ = std::move(readOnlyReason);
    store.lock_ = std::move(lock);
    return store;
}

// Each zone's numbers start a stride apart, and those past its last block belong to nothing. The
// test for block >= 0 matters: -1 % kZoneBlockStride is -1, which would pass as less than
// kZoneBlocks.
bool ImageFileStore::holdsBlock(int block) {
    if (block >= kCatalogFirstBlock) {
        return block < kCatalogFirstBlock + kCatalogBlocks;
    }
    return block >= 0 && block < kZoneCount * kZoneBlockStride &&
           block % kZoneBlockStride < kZoneBlocks;
}

// Checks no range, so callers must ask holdsBlock() first. Block 2 * kZoneBlockStride + 3 gives
// zone 2 and an offset of 3 * kBlockBytes within it.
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
    // std::as_const picks the const overload; without it this function would call itself without
    // end.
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
    // Only the first write since a flush saves the old bytes. If the file holds A and the block is
    // written as B, then C, the map keeps A, so a failed flush goes back to A and not to B.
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
    // Only written blocks count as a change: after dropTrailer() alone the file stays as it is
    // until a flush that follows a block write.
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
    // Right in both cases: after success the file holds these blocks, and after failure the image
    // matches the file again. A second flush after a failure therefore has nothing to write and
    // returns true; the caller must write the blocks again first.
    unflushed_.clear();
    return written;
}

}  // namespace zmu
