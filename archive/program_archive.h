// SPDX-License-Identifier: GPL-3.0-or-later
// The workshop's program archive: every zone that passes through the tool, kept in a plain folder
// that several PCs may add to at once. Files are only ever added: each record is a new file with a
// unique name, written completely before it becomes visible, and each distinct zone image is kept
// once, named by its content. So the union of two archives' files is the archive of both.
// Text is Windows-1251 bytes, as everywhere in the core; paths and the origin's strings are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zmu::archive {

class ArchiveFiles;

constexpr std::size_t kZoneImageSize = 4096;
using ZoneImage = std::array<std::uint8_t, kZoneImageSize>;

// Which way the zone went: read from the cassette (or image file), or written to it.
enum class Direction { ReadFrom, WrittenTo };

// Where, when and by whom a record was made. Strings are UTF-8.
struct Origin {
    std::int64_t timeUtc = 0;  // seconds since 1970-01-01 UTC
    Direction direction = Direction::ReadFrom;
    std::string operation;  // "zone read", "zone write" (zmutool put's too, its where the
                            // image), "save", "restore", "format", "compare", "list" (zmutool
                            // device list --states), "new", "open", "import"
    std::string where;      // "cassette", or the image or program file's path
    std::string program;    // "zmu", "zmu-demo", "zmutool"
    std::string pc;
    std::string user;
};

// One zone as the record saw it.
struct ZoneSnapshot {
    int zone = 0;      // 0..79
    std::string name;  // the catalog's name, Windows-1251 (may be empty)
    ZoneImage image{};
};

// One zone of one record, as History and the log list it.
struct ZoneVersion {
    std::string id;         // "RECORD-ID:ZONE": what `show`, `export` and `diff` take
    std::string contentId;  // the zone image's content name (a hash, hex)
    int zone = 0;
    std::string name;  // Windows-1251
    Origin origin;
    int repeats = 1;  // folded: how many records in a row (newest first) held this same content
};

struct LogFilter {
    std::optional<int> zone;
    std::optional<std::string> nameContains;  // Windows-1251, case-insensitive
    std::optional<std::int64_t> sinceUtc;
};

// The archive folder could not be written or read: reason says why, for "archive not updated:
// REASON".
class ArchiveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ProgramArchive {
  public:
    static constexpr std::size_t kAll = static_cast<std::size_t>(-1);

    // folder: the shared archive folder (created on the first record). indexFolder: this archive's
    // local, rebuildable index, kept on this PC only (never inside the shared folder; see
    // localIndexFolder); empty: no index on disk, everything is read from the folder.
    explicit ProgramArchive(std::filesystem::path folder, std::filesystem::path indexFolder = {});
    // The same with the file steps given: tests fail one of them where a full disk would.
    ProgramArchive(std::filesystem::path folder, std::filesystem::path indexFolder,
                   std::shared_ptr<ArchiveFiles> files);
    ~ProgramArchive();
    ProgramArchive(const ProgramArchive&) = delete;
    ProgramArchive& operator=(const ProgramArchive&) = delete;

    const std::filesystem::path& folder() const;

    // Adds one record of the zones a command saw. Throws ArchiveError; a failure leaves no half
    // record. Returns the record's id.
    std::string add(const Origin& origin, const std::vector<ZoneSnapshot>& zones);

    // The versions of one zone number, newest first, a run of one content folded into one row;
    // the newest limit of them.
    std::vector<ZoneVersion> history(int zone, std::size_t limit = kAll) const;
    // Every zone of every record that matches, newest first (not folded).
    std::vector<ZoneVersion> log(const LogFilter& filter) const;
    // Versions whose name or program text holds text (Windows-1251, case-insensitive), newest
    // first, one row per distinct content and zone; the newest limit of them.
    std::vector<ZoneVersion> search(const std::string& text, std::size_t limit = kAll) const;
    // The version an id names; nullopt when the archive holds none.
    std::optional<ZoneVersion> find(const std::string& versionId) const;
    // A zone image by its content name; nullopt when missing (a record copied without it).
    std::optional<ZoneImage> image(const std::string& contentId) const;

    // The record files the last reading skipped because they are not whole records (cut short by
    // a copy, or from a later version of the program).
    int unreadableRecords() const;
    // Forgets what was read, as a program started anew would (the local index stays).
    void forgetReading();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The local index's folder for the archive in archiveFolder, under the program's cache folder on
// this PC: each archive folder has its own.
std::filesystem::path localIndexFolder(const std::filesystem::path& cacheFolder,
                                       const std::filesystem::path& archiveFolder);

}  // namespace zmu::archive
