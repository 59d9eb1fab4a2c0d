// SPDX-License-Identifier: GPL-3.0-or-later
// Program texts in capitals, one for each content, kept in the local index so that a search does
// not decode every zone image again after a start. They lie in chunk files, each written whole
// under a name no other program makes, so two programs on one PC may add texts at once; many small
// chunks are merged into one as they are read.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zmu::archive {

using TextOfContent = std::function<void(const std::string& contentId, std::string_view text)>;

// Calls found for every text of every whole chunk in folder (damaged ones are skipped and
// removed). uniqueName makes the name of a merged chunk.
void readTextIndex(const std::filesystem::path& folder, const std::string& uniqueName,
                   const TextOfContent& found);

// Adds the texts (content name, text) as a new chunk named uniqueName; false when it could not be
// written, which costs only the time to decode them again.
bool writeTextChunk(const std::filesystem::path& folder, const std::string& uniqueName,
                    const std::vector<std::pair<std::string, std::string>>& texts);

}  // namespace zmu::archive
