// SPDX-License-Identifier: GPL-3.0-or-later
// A cassette image file opened to stand for the cassette: its blocks are read from the file, and
// the blocks written go back to the file at each flush (the end of every transfer of writes), the
// file being written anew and renamed over the old one, so that it is always a whole image.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "layout/memory_map.h"
#include "storage/cassette_image.h"
#include "storage/image_lock.h"

namespace zmu {

class ImageFileStore {
  public:
    using Block = std::array<std::uint8_t, kBlockBytes>;

    // Opens the image at path. A file that cannot stand for a cassette gives nullopt, and problem
    // says why as the end of a sentence about the file: what readCassetteImageFile refuses, or
    // open for writing elsewhere. A file that is marked read-only, or whose
    // folder takes no new file (which the atomic write needs), opens read-only. holder names this
    // program in the lock, for whoever opens the file next.
    static std::optional<ImageFileStore> open(const std::string& path, const std::string& holder,
                                              std::string& problem);

    const std::string& path() const { return path_; }
    bool readOnly() const { return !readOnlyReason_.empty(); }
    // Why the image opened read-only, as the end of a sentence ("the file is marked read-only").
    const std::string& readOnlyReason() const { return readOnlyReason_; }

    // What the file holds after its data and one whole listing as the programs write it (notes,
    // another image), kept after the listing at each flush unless dropped.
    const std::string& trailer() const { return trailer_; }
    void dropTrailer() { trailer_.clear(); }

    // Whether the image holds the block: the 16 blocks of each zone and the catalog's 10.
    static bool holdsBlock(int block);
    // The block as the image holds it; all zero for a block that it does not hold.
    Block block(int block) const;
    // Puts the block into the image; the file gets it at the next flush. False, and nothing
    // changed, for a read-only image or a block the image does not hold.
    bool writeBlock(int block, const Block& bytes);

    // Writes the whole file anew when a block was written since the last flush: the zones, the
    // catalog, a listing made from the catalog's names, and whatever the file held after its
    // listing. When that fails, the blocks written since the last flush go back to what the file
    // holds, restoredBlocks lists them, and the result is false.
    bool flush(std::vector<int>& restoredBlocks);

    // Runs just before each flush's rename; false abandons the write. For tests that interrupt a
    // write where a crash would.
    void setBeforeRename(std::function<bool()> beforeRename) {
        beforeRename_ = std::move(beforeRename);
    }

  private:
    ImageFileStore(std::string path, CassetteImage image, std::string trailer)
        : path_(std::move(path)), image_(std::move(image)), trailer_(std::move(trailer)) {}

    std::uint8_t* blockBytes(int block);
    const std::uint8_t* blockBytes(int block) const;

    std::string path_;
    CassetteImage image_;
    std::string trailer_;  // what the file held after its data and listing, kept as it was
    // The blocks written since the last flush, with what the file holds for them.
    std::map<int, Block> unflushed_;
    std::string readOnlyReason_;
    std::optional<ImageFileLock> lock_;
    std::function<bool()> beforeRename_;
};

}  // namespace zmu
