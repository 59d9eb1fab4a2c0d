// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/program_archive.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <system_error>
#include <unordered_set>

#include "archive/archive_files.h"
#include "archive/archive_time.h"
#include "archive/content_hash.h"
#include "archive/hex_digits.h"
#include "archive/record_catalog.h"
#include "archive/record_text.h"
#include "archive/stored_records.h"
#include "archive/text_index.h"
#include "archive/text_search.h"
#include "codec/cp1251.h"
#include "codec/text_lines.h"
#include "codec/zone_program_text.h"
#include "layout/memory_map.h"
#include "storage/file_io.h"
#include "storage/plain_file_name.h"
#include "storage/utf8_path.h"

namespace zmu::archive {

namespace fs = std::filesystem;

namespace {

// Stores each distinct zone image once under its hash, with a readable text of its program beside
// it, and a record for each transfer that names the contents it moved. Adding writes the contents
// first and the record last. Questions refresh the catalog and walk its records newest first; a
// search also needs program texts in capitals, kept by content number and cached in the local
// index. One mutex guards the catalog, the texts and the random generator, and the public methods
// that touch these take it.
constexpr char kRecordsFolder[] = "records";
constexpr char kZonesFolder[] = "zones";
constexpr char kProgramsFolder[] = "programs";
constexpr char kZoneSuffix[] = ".zone";

// Zones count from 0 inside the program; version ids and text file names carry this label instead.
std::string zoneLabel(int zone) {
    return std::to_string(kFirstZoneLabel + zone);
}

// Takes the reason before doing anything else, and leaves out the colon when there is none.
std::string reasonOf(const std::string& what, const fs::path& path) {
    const std::string reason = lastFileError();
    return what + " " + utf8FromPath(path) + (reason.empty() ? "" : ": " + reason);
}

std::vector<std::uint16_t> zoneWords(const ZoneImage& image) {
    std::vector<std::uint16_t> words(kZoneImageWords);
    // Copied as bytes, so the words have the PC's own byte order. The vector must be at least as
    // long as the image.
    std::memcpy(words.data(), image.data(), image.size());
    return words;
}

}  // namespace

// What the archive holds between calls. These methods do not lock: the public ones take the mutex
// first, and as it is not recursive, nothing here may take it again.
struct ProgramArchive::State {
    fs::path folder;
    fs::path indexFolder;
    std::shared_ptr<ArchiveFiles> files;
    mutable std::mutex mutex;
    std::mt19937_64 random{std::random_device{}()};

    // What has been read of the folder, refreshed before every question.
    std::unique_ptr<RecordCatalog> catalog;
    // Program texts in capitals by content number (no data: not known yet), lying in textBytes;
    // the ones decoded here and not yet in the local index.
    std::vector<std::string_view> upperTexts;
    // Views in upperTexts point into it, so its strings must stay in place while it grows, and
    // both must be cleared together.
    TextBytes textBytes;
    // Pairs of a content's digest and its text; stays empty when there is no index folder.
    std::vector<std::pair<std::string, std::string>> unsavedTexts;
    bool textIndexRead = false;

    // The texts go with the catalog because they are filed under its content numbers. Clearing
    // textIndexRead lets the next search read the local index again.
    void forget() {
        catalog->clear();
        upperTexts.clear();
        textBytes.clear();
        unsavedTexts.clear();
        textIndexRead = false;
    }

    // The process id and four random bytes as 8 hex digits, such as "4120-9f03ab71". It advances
    // the shared generator, so the mutex must be held.
    std::string uniqueSuffix() {
        const std::uint64_t value = random();
        std::uint8_t bytes[4];
        std::memcpy(bytes, &value, sizeof bytes);
        return std::to_string(currentProcessId()) + "-" + hexDigits(bytes);
    }

    // Writes bytes under a temporary name in the final name's folder and publishes it.
    ArchiveFiles::Published store(const fs::path& final, std::string_view bytes) {
        // The same folder keeps both names on one file system, which a hard link needs. "a.zone"
        // is first written as ".a.zone.tmp-4120-9f03ab71".
        const fs::path temporary =
            final.parent_path() /
            pathFromUtf8("." + utf8FromPath(final.filename()) + ".tmp-" + uniqueSuffix());
        if (!files->writeNew(temporary, bytes)) {
            throw ArchiveError(reasonOf("cannot write", temporary));
        }
        const ArchiveFiles::Published published = files->publish(temporary, final);
        if (published == ArchiveFiles::Published::Failed) {
            // The message is built before discard, whose own file call could replace the
            // remembered error.
            const std::string reason = reasonOf("cannot store", final);
            files->discard(temporary);
            throw ArchiveError(reason);
        }
        // Only Done or AlreadyThere gets here; a failure has thrown.
        return published;
    }

    void makeFolders(const fs::path& path) {
        if (!files->makeFolders(path)) {
            throw ArchiveError(reasonOf("cannot make the folder", path));
        }
    }

    fs::path contentPath(const std::string& contentId) const {
        // The first two hex digits name a subfolder, which spreads the images over at most 256
        // folders: "3fa0..." lies in zones/3f.
        return folder / kZonesFolder / contentId.substr(0, 2) / (contentId + kZoneSuffix);
    }

    // The zone image once per content, and the first time also its program as text.
    void storeContent(const ZoneSnapshot& zone, const std::string& contentId,
                      std::int64_t timeUtc) {
        const fs::path path = contentPath(contentId);
        if (files->exists(path)) {
            return;
        }
        makeFolders(path.parent_path());
        const std::string_view bytes(reinterpret_cast<const char*>(zone.image.data()),
                                     zone.image.size());
        if (store(path, bytes) == ArchiveFiles::Published::AlreadyThere) {
            return;  // another PC stored the same content a moment ago
        }
        const std::string text =
            joinTextLines(zoneProgramText(zoneWords(zone.image), DecodeView::Sentences));
        // The search's text too, while it is at hand.
        const std::string& upper = textBytes.held.emplace_back(cp1251::toUpper(text));
        // The content must be in the table before keepText, which sizes upperTexts by the table.
        const std::uint32_t content = catalog->tables().contents.add(contentId);
        if (!indexFolder.empty()) {
            unsavedTexts.emplace_back(catalog->tables().contents.digest(content), upper);
        }
        keepText(content, upper);
        const CivilTime t = civilFromUtc(timeUtc);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d%02d%02d", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
        std::string stem = zoneLabel(zone.zone);
        if (!zone.name.empty()) {
            stem += "_" + zone.name;
        }
        // Only the label and name need plainFileName; the stamp is made of digits, dashes and an
        // underscore.
        stem = plainFileName(stem) + "_" + stamp;
        const fs::path programs = folder / kProgramsFolder;
        makeFolders(programs);
        // A second content of one zone, name and second gets its content's start in the name.
        if (store(programs / pathFromUtf8(stem + ".TXT"), text) ==
            ArchiveFiles::Published::AlreadyThere) {
            // If this name is taken too, the file already there is kept and nothing more is
            // written.
            store(programs / pathFromUtf8(stem + "_" + contentId.substr(0, 8) + ".TXT"), text);
        }
    }

    ZoneVersion version(const StoredRecord& record, const StoredZone& zone) const {
        ZoneVersion version;
        // find() takes this id apart again at its last colon.
        version.id = record.id + ":" + zoneLabel(zone.zone);
        version.contentId = catalog->tables().contents[zone.content];
        version.zone = zone.zone;
        version.name = catalog->tables().names[zone.name];
        version.origin = record.origin;
        return version;
    }

    std::optional<ZoneImage> readImage(const std::string& contentId) const {
        // The id becomes part of a path as it stands, so anything but 64 lower-case hex digits is
        // refused before the disk is touched.
        if (contentId.size() != 64 ||
            contentId.find_first_not_of("0123456789abcdef") != std::string::npos) {
            return std::nullopt;
        }
        const std::optional<std::string> bytes =
            readWholeFile(utf8FromPath(contentPath(contentId)));
        // The size must match exactly, as the copy below reads a full image from these bytes.
        if (!bytes || bytes->size() != kZoneImageSize) {
            return std::nullopt;
        }
        ZoneImage image{};
        std::memcpy(image.data(), bytes->data(), image.size());
        // A file damaged in a copy is not the content its name promises.
        if (contentHash(image) != contentId) {
            return std::nullopt;
        }
        return image;
    }

    fs::path textIndexFolder() const {
        return indexFolder.empty() ? fs::path() : indexFolder / "texts";
    }

    bool knowsText(std::uint32_t content) const {
        // A null data pointer means not known yet; a known but empty text has a pointer and no
        // length.
        return content < upperTexts.size() && upperTexts[content].data() != nullptr;
    }

    void keepText(std::uint32_t content, std::string_view upper) {
        if (upperTexts.size() <= content) {
            // Grown to the whole table, so the content number must already be in it.
            upperTexts.resize(catalog->tables().contents.size());
        }
        // A view without data would count as unknown and be looked up again at each search; the
        // empty literal marks the content as known, with nothing in it.
        upperTexts[content] = upper.data() != nullptr ? upper : std::string_view("");
    }

    // The texts decoded at an earlier start, read once.
    void readTextIndexOnce() {
        if (textIndexRead || indexFolder.empty()) {
            return;
        }
        // Set before the reading, so that this is tried once until forget().
        textIndexRead = true;
        readTextIndex(textIndexFolder(), uniqueSuffix(), textBytes,
                      [this](std::string_view digest, std::string_view text) {
                          const std::uint32_t content =
                              catalog->tables().contents.addDigest(digest);
                          // A text already at hand, such as one just stored by add, is kept as it
                          // is.
                          if (!knowsText(content)) {
                              keepText(content, text);
                          }
                      });
    }

    // The content's program text in capitals, decoded once.
    std::string_view upperText(std::uint32_t content) {
        if (!knowsText(content)) {
            const std::string contentId = catalog->tables().contents[content];
            std::string_view text;
            if (const std::optional<ZoneImage> image = readImage(contentId)) {
                text = textBytes.held.emplace_back(cp1251::toUpper(
                    joinTextLines(zoneProgramText(zoneWords(*image), DecodeView::Sentences))));
                if (!indexFolder.empty()) {
                    unsavedTexts.emplace_back(catalog->tables().contents.digest(content), text);
                }
            }
            // When the image cannot be read, text has no data and is kept as empty: the content
            // then matches no search until forget().
            keepText(content, text);
        }
        return upperTexts[content];
    }

    // Only a cache: texts that cannot be kept are decoded again after the next start.
    void saveTexts() {
        if (unsavedTexts.empty() || indexFolder.empty()) {
            return;
        }
        writeTextChunk(textIndexFolder(), uniqueSuffix(), unsavedTexts);
        // Emptied so that the next chunk holds only texts decoded since this one.
        unsavedTexts.clear();
    }
};

ProgramArchive::ProgramArchive(fs::path folder, fs::path indexFolder)
    : ProgramArchive(std::move(folder), std::move(indexFolder), systemArchiveFiles()) {}

ProgramArchive::ProgramArchive(fs::path folder, fs::path indexFolder,
                               std::shared_ptr<ArchiveFiles> files)
    : state_(std::make_unique<State>()) {
    state_->folder = std::move(folder);
    state_->indexFolder = std::move(indexFolder);
    state_->files = std::move(files);
    // Uses the State's paths because the parameters have been moved from. Without an index folder
    // the catalog gets an empty path, not a relative "months".
    state_->catalog = std::make_unique<RecordCatalog>(
        state_->folder / kRecordsFolder,
        state_->indexFolder.empty() ? fs::path() : state_->indexFolder / "months");
}

// Texts that add() decoded and no search has saved yet reach the local index here.
ProgramArchive::~ProgramArchive() {
    std::lock_guard lock(state_->mutex);
    state_->saveTexts();
}

const fs::path& ProgramArchive::folder() const {
    return state_->folder;
}

// Checks and hashes all zones before writing, so a zone number out of range leaves the folder
// untouched. Returns the new record's id.
std::string ProgramArchive::add(const Origin& origin, const std::vector<ZoneSnapshot>& zones) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    RecordContent content{origin, {}};
    for (const ZoneSnapshot& zone : zones) {
        if (zone.zone < 0 || zone.zone >= kZoneCount) {
            throw ArchiveError("zone " + std::to_string(zone.zone) + " is not on a cassette");
        }
        content.zones.push_back({zone.zone, contentHash(zone.image), zone.name});
    }
    // Contents first: a record becomes visible only once everything it names is there.
    for (std::size_t i = 0; i < zones.size(); ++i) {
        // The loop above added one entry per snapshot in the same order, so the index i fits both
        // lists.
        s.storeContent(zones[i], content.zones[i].contentId, origin.timeUtc);
    }
    const CivilTime t = civilFromUtc(origin.timeUtc);
    char yearMonth[16];
    std::snprintf(yearMonth, sizeof yearMonth, "%04d/%02d", t.year, t.month);
    const fs::path month = s.folder / kRecordsFolder / pathFromUtf8(yearMonth);
    s.makeFolders(month);
    std::string pc = plainFileName(cp1251::fromUtf8(origin.pc));
    // Keeps the middle part of the record's name from being empty.
    if (pc.empty()) {
        pc = "pc";
    }
    const std::string text = recordText(content);
    // A taken name only costs an attempt, as each one draws a new suffix; a write that fails
    // throws out of store() at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string id = compactUtc(origin.timeUtc) + "_" + pc + "_" + s.uniqueSuffix();
        if (s.store(month / pathFromUtf8(id + kRecordSuffix), text) ==
            ArchiveFiles::Published::Done) {
            return id;
        }
    }
    throw ArchiveError("no unique record name in " + utf8FromPath(month));
}

// Folds neighbouring records with the same content of this zone into one row, which shows the
// newest of the run. With contents A, A, B, A from newest to oldest and a limit of 2, the rows are
// A, its repeats raised once, and B; the older A starts a new run and ends the walk.
std::vector<ZoneVersion> ProgramArchive::history(int zone, std::size_t limit) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.catalog->refresh();
    std::vector<ZoneVersion> versions;
    std::optional<std::uint32_t> lastContent;
    for (const StoredRecord* record : s.catalog->newestFirst()) {
        for (const StoredZone& stored : record->zones) {
            if (stored.zone != zone) {
                continue;
            }
            // lastContent is empty until the first row is added, so back() is not reached on an
            // empty list.
            if (lastContent == stored.content) {
                ++versions.back().repeats;
                continue;
            }
            if (versions.size() == limit) {
                return versions;  // the last row's run has ended: its count is whole
            }
            versions.push_back(s.version(*record, stored));
            lastContent = stored.content;
        }
    }
    return versions;
}

// Lists every matching zone of every record, without folding repeats as history() does.
std::vector<ZoneVersion> ProgramArchive::log(const LogFilter& filter) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.catalog->refresh();
    // Both sides are compared in capitals; an empty wanted text matches every name.
    const std::string nameText = filter.nameContains ? cp1251::toUpper(*filter.nameContains) : "";
    std::vector<ZoneVersion> versions;
    for (const StoredRecord* record : s.catalog->newestFirst()) {
        // A record made exactly at sinceUtc is still listed.
        if (filter.sinceUtc && record->origin.timeUtc < *filter.sinceUtc) {
            break;  // newest first: the rest are older still
        }
        for (const StoredZone& stored : record->zones) {
            if (filter.zone && stored.zone != *filter.zone) {
                continue;
            }
            if (filter.nameContains &&
                cp1251::toUpper(s.catalog->tables().names[stored.name]).find(nameText) ==
                    std::string::npos) {
                continue;
            }
            versions.push_back(s.version(*record, stored));
        }
    }
    return versions;
}

// Finds the text in zone names or program texts, ignoring case, and lists each pair of content and
// zone once, with its newest matching record.
std::vector<ZoneVersion> ProgramArchive::search(const std::string& text, std::size_t limit) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.catalog->refresh();
    std::vector<ZoneVersion> versions;
    // An empty text would be found everywhere, so it gives no rows.
    if (text.empty()) {
        return versions;
    }
    s.readTextIndexOnce();
    const TextSearch wanted(cp1251::toUpper(text));
    const auto holds = [&wanted](std::string_view where) { return wanted.foundIn(where); };
    // Each name and each content is looked at once, however many records hold it: unknown,
    // no, yes.
    std::vector<std::int8_t> nameMatches(s.catalog->tables().names.size(), -1);
    // Sized only after the text index has been read, since reading it can add contents to the
    // table.
    std::vector<std::int8_t> textMatches(s.catalog->tables().contents.size(), -1);
    std::unordered_set<std::uint64_t> listed;  // content and zone
    for (const StoredRecord* record : s.catalog->newestFirst()) {
        for (const StoredZone& stored : record->zones) {
            std::int8_t& name = nameMatches[stored.name];
            if (name < 0) {
                name = holds(cp1251::toUpper(s.catalog->tables().names[stored.name])) ? 1 : 0;
            }
            std::int8_t& program = textMatches[stored.content];
            // The program is looked at only when the name does not match, because its text may
            // have to be read from the archive and decoded.
            if (name == 0 && program < 0) {
                program = holds(s.upperText(stored.content)) ? 1 : 0;
            }
            if (name == 0 && program == 0) {
                continue;
            }
            // The zone fills the low 8 bits, so each pair has its own key: content 5 in zone 3
            // gives 5 * 256 + 3 = 1283.
            if (!listed.insert(std::uint64_t{stored.content} << 8 | stored.zone).second) {
                continue;
            }
            if (versions.size() == limit) {
                // Both ways out save the texts, so what this search decoded need not be decoded
                // after the next start.
                s.saveTexts();
                return versions;
            }
            versions.push_back(s.version(*record, stored));
        }
    }
    s.saveTexts();
    return versions;
}

std::optional<ZoneVersion> ProgramArchive::find(const std::string& versionId) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    // The last colon is the one before the zone label, even if the record's id has one of its own.
    const std::size_t colon = versionId.rfind(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    s.catalog->refresh();
    const StoredRecord* record = s.catalog->find(std::string_view(versionId).substr(0, colon));
    if (record == nullptr) {
        return std::nullopt;
    }
    const std::string label = versionId.substr(colon + 1);
    for (const StoredZone& stored : record->zones) {
        // Compared as text, so a label written with a leading zero finds nothing.
        if (zoneLabel(stored.zone) == label) {
            return s.version(*record, stored);
        }
    }
    return std::nullopt;
}

// Takes no lock: readImage uses only the folder's path, set in the constructor, and the files.
// nullopt covers a malformed id as well as a missing or damaged file.
std::optional<ZoneImage> ProgramArchive::image(const std::string& contentId) const {
    return state_->readImage(contentId);
}

// Names the index folder by the archive's normalized absolute path, so that "a/../b" and "b" share
// one index. The first 16 hex digits, 64 bits of the hash, keep the name short.
fs::path localIndexFolder(const fs::path& cacheFolder, const fs::path& archiveFolder) {
    std::error_code error;
    fs::path absolute = fs::absolute(archiveFolder, error);
    if (error) {
        // Without an absolute path the key is the path as given.
        absolute = archiveFolder;
    }
    const std::string key = utf8FromPath(absolute.lexically_normal());
    const std::string hash =
        contentHash(std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    return cacheFolder / "archive-index" / hash.substr(0, 16);
}

int ProgramArchive::unreadableRecords() const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.catalog->refresh();
    return static_cast<int>(s.catalog->unreadableFiles());
}

void ProgramArchive::forgetReading() {
    std::lock_guard lock(state_->mutex);
    // Texts not saved yet are dropped as well and decoded again when a search needs them.
    state_->forget();
}

}  // namespace zmu::archive
