// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a cassette image file and deciding whether it is one. The restore, the image-file mode
// and zmutool all read images here, so that they take and refuse the same files with the same
// words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "storage/cassette_image.h"

namespace zmu {

// Far more than any image with its listing and notes appended; a file chosen by mistake (a video,
// a disk image) is refused without being read.
inline constexpr std::uintmax_t kLargestImageFileRead = 16u << 20;

enum class ImageFileProblem {
    None,
    Missing,
    NotAPlainFile,  // a folder, a device, a pipe
    CannotRead,
    TooShort,  // less than the zones and the catalog area
    // Whole zones from the first on and nothing else: what a save that stopped keeps beside its
    // target ("NAME.zmu.partial"). Readable zone by zone, never a whole cassette.
    PartialBackup,
    TooLarge,           // more than kLargestImageFileRead
    CatalogEndNotZero,  // the 40 bytes after the catalog, zero in every image, are not
};

struct ImageFileRead {
    ImageFileProblem problem = ImageFileProblem::None;
    std::uintmax_t size = 0;  // the file's size, once known
    // The system's reason when the file is missing or cannot be read ("Permission denied").
    std::string systemReason;
    std::optional<CassetteImage> image;
    // The whole file, when it was read; an image's listing and notes come after its data.
    std::string bytes;
    // Where the bytes stop being the image's data and one whole listing as the programs write
    // it; bytes.size() when nothing else follows. Rewriting the file would lose what lies there.
    std::size_t otherBytesStart = 0;
    // A partial backup: the zones it holds, from the first, as an image whose other zones and
    // catalog are all zero words. Never set together with image.
    std::optional<CassetteImage> partialImage;
    int zonesHeld = 0;

    // Whether the file could be opened and read; when not, it is no question of content.
    bool opened() const {
        return problem != ImageFileProblem::Missing && problem != ImageFileProblem::NotAPlainFile &&
               problem != ImageFileProblem::CannotRead;
    }
};

// Reads the file at path whole and checks it (a partial backup is told apart, with its zones in
// partialImage): a plain file of at least 330,280 bytes and at most
// kLargestImageFileRead, whose catalog area ends in 40 zero bytes. The listing and whatever else
// follows the data are never a reason to refuse: the restore ignores them, and the image-file
// mode and zmutool keep them.
ImageFileRead readCassetteImageFile(const std::string& path);

// The same checks on bytes already read.
ImageFileRead checkCassetteImageBytes(std::string bytes);

// Why the file was refused, as the end of a sentence whose subject is the file: "does not exist",
// "is not a cassette image: it holds 12 bytes; a cassette image holds at least 330280". Empty for
// a file that was taken.
std::string imageFileProblemText(const ImageFileRead& read);

}  // namespace zmu
