// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/text_index.h"

#include <optional>
#include <system_error>

#include "archive/archive_files.h"
#include "archive/index_bytes.h"
#include "storage/file_io.h"
#include "storage/utf8_path.h"

namespace zmu::archive {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "ZMU text index 1\n";
constexpr std::string_view kChunkSuffix = ".texts";
constexpr std::size_t kContentBytes = 32;
// Chunks smaller than this are merged once there are more of them than kSmallChunksKept.
constexpr std::uintmax_t kSmallChunk = 1 << 20;
constexpr std::size_t kSmallChunksKept = 8;

std::string chunkBytes(const std::vector<std::pair<std::string, std::string>>& texts) {
    IndexWriter file(kMagic);
    file.u32(static_cast<std::uint32_t>(texts.size()));
    for (const auto& [digest, text] : texts) {
        file.raw(digest);
        file.text(text);
    }
    return file.finish();
}

// The chunk's texts, or nullopt when it is not whole.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> parseChunk(
    std::string_view bytes) {
    IndexReader in(bytes, kMagic);
    std::vector<std::pair<std::string_view, std::string_view>> texts(in.count(kContentBytes + 4));
    for (auto& [digest, text] : texts) {
        digest = in.raw(kContentBytes);
        text = in.text();
    }
    if (!in.atEnd()) {
        return std::nullopt;
    }
    return texts;
}

}  // namespace

void readTextIndex(const fs::path& folder, const std::string& uniqueName, TextBytes& keep,
                   const TextOfContent& found) {
    std::vector<fs::path> small;
    std::vector<std::pair<std::string, std::string>> merged;
    std::error_code error;
    std::vector<fs::directory_entry> chunks;
    try {
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (isPublishedFile(entry.path().filename(), kChunkSuffix)) {
                chunks.push_back(entry);
            }
        }
    } catch (const fs::filesystem_error&) {
        // What was listed is read; the rest waits for the next start.
    }
    for (const fs::directory_entry& chunk : chunks) {
        // A large chunk is mapped, not copied; a small one is read, since it may be merged and
        // removed, which Windows refuses for a file still mapped.
        std::error_code sizeError;
        const bool isSmall = chunk.file_size(sizeError) < kSmallChunk || sizeError;
        std::string_view kept;
        if (isSmall) {
            std::optional<std::string> bytes = readWholeFile(utf8FromPath(chunk.path()));
            if (!bytes) {
                continue;
            }
            kept = keep.held.emplace_back(std::move(*bytes));
        } else {
            std::unique_ptr<MappedFile> mapped = MappedFile::open(utf8FromPath(chunk.path()));
            if (!mapped) {
                continue;
            }
            kept = keep.mapped.emplace_back(std::move(mapped))->bytes();
        }
        const auto texts = parseChunk(kept);
        if (!texts) {
            if (isSmall) {
                keep.held.pop_back();
            } else {
                keep.mapped.pop_back();
            }
            fs::remove(chunk.path(), error);  // damaged: its texts are decoded again
            continue;
        }
        if (isSmall) {
            small.push_back(chunk.path());
        }
        for (const auto& [digest, text] : *texts) {
            found(digest, text);
            if (isSmall) {
                merged.emplace_back(digest, text);
            }
        }
    }
    // The merged chunk is whole before the small ones go; a program that reads them meanwhile
    // reads some texts twice, which does no harm.
    if (small.size() > kSmallChunksKept && writeTextChunk(folder, uniqueName, merged)) {
        for (const fs::path& path : small) {
            fs::remove(path, error);
        }
    }
}

bool writeTextChunk(const fs::path& folder, const std::string& uniqueName,
                    const std::vector<std::pair<std::string, std::string>>& texts) {
    std::error_code error;
    fs::create_directories(folder, error);
    // Written whole under a hidden name first: a reader never sees half a chunk.
    return replaceFileAtomically(
        utf8FromPath(folder / pathFromUtf8(uniqueName + std::string(kChunkSuffix))),
        chunkBytes(texts));
}

}  // namespace zmu::archive
