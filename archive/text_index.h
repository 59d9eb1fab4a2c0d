// SPDX-License-Identifier: GPL-3.0-or-later
// Program texts in capitals, one for each content, kept in the local index so that a search does
// not decode every zone image again after a start. They lie in chunk files, each written whole
// under a name no other program makes, so two programs on one PC may add texts at once; many small
// chunks are merged into one as they are read.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/mapped_file.h"

namespace zmu::archive {

// Where the texts lie: large chunks mapped, small ones and texts decoded here in memory.
struct TextBytes {
    std::vector<std::unique_ptr<MappedFile>> mapped;
    std::deque<std::string> held;  // a deque never moves its strings
    void clear() {
        mapped.clear();
        held.clear();
    }
};

// A text and its content's SHA-256 (the 32 bytes).
using TextOfContent = std::function<void(std::string_view digest, std::string_view text)>;

// Calls found for every text of every whole chunk in folder (damaged ones are skipped and
// removed); the texts lie in the chunks' bytes, which are added to keep. uniqueName makes the name
// of a merged chunk.
void readTextIndex(const std::filesystem::path& folder, const std::string& uniqueName,
                   TextBytes& keep, const TextOfContent& found);

// Adds the texts (the content's 32-byte SHA-256, text) as a new chunk named uniqueName; false when
// it could not be written, which costs only the time to decode them again.
bool writeTextChunk(const std::filesystem::path& folder, const std::string& uniqueName,
                    const std::vector<std::pair<std::string, std::string>>& texts);

}  // namespace zmu::archive
