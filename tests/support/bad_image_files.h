// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are not cassette images, with the words that every reader of image files (the
// restore, the image-file mode, zmutool) must say of them, and files that are images for all of
// them although their listing is not one that the programs write.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zmu::test {

struct ImageFileCase {
    std::string name;
    std::string bytes;
    // What follows the file's name in every refusal; empty for a file that is an image.
    std::string words;
};

// Cases print as their names: the bytes are up to 16 MiB.
inline void PrintTo(const ImageFileCase& file, std::ostream* os) {
    *os << file.name;
}

// Short, random, text, too large, and images whose catalog area does not end in 40 zero bytes.
const std::vector<ImageFileCase>& notImageFiles();

// Images with no listing, a listing cut short, notes in place of a listing.
const std::vector<ImageFileCase>& imagesWithOddListings();

}  // namespace zmu::test
