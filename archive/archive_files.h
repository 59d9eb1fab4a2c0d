// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's steps on the file system, behind a seam so that tests can fail any one of them
// (a full disk, a folder gone) at the step where the world would. A file becomes visible only
// complete: it is written under a temporary name in its own folder, synced, then published under
// its final name without ever replacing a file that is there.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zmu::archive {

class ArchiveFiles {
  public:
    enum class Published { Done, AlreadyThere, Failed };

    virtual ~ArchiveFiles() = default;

    // Makes the folder and its parents; false with the reason in lastFileError().
    virtual bool makeFolders(const std::filesystem::path& folder);
    // Creates the new file (never one that exists), writes bytes and syncs it; false with the
    // reason in lastFileError(), and then nothing is left of it.
    virtual bool writeNew(const std::filesystem::path& temporary, std::string_view bytes);
    // Gives the written file its final name unless a file has that name; the temporary name is
    // gone afterwards in every case but Failed.
    virtual Published publish(const std::filesystem::path& temporary,
                              const std::filesystem::path& final) = 0;
    // Removes a temporary file that is not to be published.
    virtual void discard(const std::filesystem::path& temporary);
    virtual bool exists(const std::filesystem::path& path);
};

// True for a file published under its final name ending in suffix: temporary names start with a
// dot.
bool isPublishedFile(const std::filesystem::path& name, std::string_view suffix);

// The real file system.
std::shared_ptr<ArchiveFiles> systemArchiveFiles();

// This process's id, for names no other process makes.
unsigned long currentProcessId();

}  // namespace zmu::archive
