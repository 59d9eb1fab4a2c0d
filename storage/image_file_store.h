// A cassette image file opened to stand for the cassette: its blocks are read from the file, and
// every block written goes back to the file at once, whole and atomically.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "storage/cassette_image.h"
#include "storage/image_lock.h"
#include "storage/memory_map.h"

namespace zmu {

class ImageFileStore {
  public:
    using Block = std::array<std::uint8_t, kBlockBytes>;

    // Opens the image at path. A file that cannot stand for a cassette gives nullopt, and problem
    // says why as the end of a sentence about the file: missing, not a plain file, too short, not
    // a cassette image, or open for writing elsewhere. A file that is marked read-only, or whose
    // folder takes no new file (which the atomic write needs), opens read-only. holder names this
    // program in the lock, for whoever opens the file next.
    static std::optional<ImageFileStore> open(const std::string& path, const std::string& holder,
                                              std::string& problem);

    const std::string& path() const { return path_; }
    bool readOnly() const { return !readOnlyReason_.empty(); }
    // Why the image opened read-only, as the end of a sentence ("the file is marked read-only").
    const std::string& readOnlyReason() const { return readOnlyReason_; }

    // Whether the image holds the block: the 16 blocks of each zone and the catalog's 10.
    static bool holdsBlock(int block);
    // The block as the image holds it; all zero for a block that it does not hold.
    Block block(int block) const;
    // Puts the block into the image and writes the whole file anew: the zones, the catalog, a
    // listing made from the catalog's names, and whatever the file held after its listing. False,
    // and nothing changed, for a read-only image, a block the image does not hold or a failed
    // write.
    bool writeBlock(int block, const Block& bytes);

    // Runs just before each write's rename; false abandons the write. For tests that interrupt a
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
    std::string readOnlyReason_;
    std::optional<ImageFileLock> lock_;
    std::function<bool()> beforeRename_;
};

}  // namespace zmu
