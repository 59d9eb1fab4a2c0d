// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/program_archive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "archive/archive_files.h"
#include "archive/archive_time.h"
#include "archive/content_hash.h"
#include "archive/hex_digits.h"
#include "archive/record_text.h"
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

constexpr char kRecordsFolder[] = "records";
constexpr char kZonesFolder[] = "zones";
constexpr char kProgramsFolder[] = "programs";
constexpr char kRecordSuffix[] = ".txt";
constexpr char kZoneSuffix[] = ".zone";

// A folder changed this recently is listed again even when its time looks the same: a file system
// that keeps times in whole seconds shows no change for a file added within the same second.
constexpr auto kUnsettledFolderAge = std::chrono::seconds(5);

// One zone of a stored record: the strings are kept once each in the archive's tables.
struct StoredZone {
    std::uint8_t zone = 0;
    std::uint32_t content = 0;
    std::uint32_t name = 0;
};

struct StoredRecord {
    std::string id;
    Origin origin;
    std::vector<StoredZone> zones;
};

// Newest first; records of one second by id, so that every reading lists them alike.
bool newerFirst(const StoredRecord& a, const StoredRecord& b) {
    if (a.origin.timeUtc != b.origin.timeUtc) {
        return a.origin.timeUtc > b.origin.timeUtc;
    }
    return a.id > b.id;
}

// Strings kept once, numbered in order of arrival.
class StringTable {
  public:
    std::uint32_t add(const std::string& text) {
        const auto [it, added] =
            numbers_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
        if (added) {
            texts_.push_back(text);
        }
        return it->second;
    }
    const std::string& operator[](std::uint32_t number) const { return texts_[number]; }
    void clear() {
        texts_.clear();
        numbers_.clear();
    }

  private:
    std::vector<std::string> texts_;
    std::unordered_map<std::string, std::uint32_t> numbers_;
};

std::string zoneLabel(int zone) {
    return std::to_string(kFirstZoneLabel + zone);
}

std::string reasonOf(const std::string& what, const fs::path& path) {
    const std::string reason = lastFileError();
    return what + " " + utf8FromPath(path) + (reason.empty() ? "" : ": " + reason);
}

std::vector<std::uint16_t> zoneWords(const ZoneImage& image) {
    std::vector<std::uint16_t> words(kZoneImageWords);
    std::memcpy(words.data(), image.data(), image.size());
    return words;
}

bool isVisibleFile(const fs::path& name, std::string_view suffix) {
    const std::string text = utf8FromPath(name);
    return !text.empty() && text.front() != '.' && text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

struct ProgramArchive::State {
    fs::path folder;
    fs::path indexFolder;
    std::shared_ptr<ArchiveFiles> files;
    mutable std::mutex mutex;
    std::mt19937_64 random{std::random_device{}()};

    // What has been read of the folder, refreshed before every question.
    StringTable contents;
    StringTable names;
    std::vector<StoredRecord> records;  // newest first
    std::unordered_map<std::string, std::size_t> recordById;
    std::unordered_set<std::string> seenFiles;  // record file names read or found unreadable
    std::set<std::string> unreadable;
    std::map<fs::path, fs::file_time_type> monthFolderTimes;
    std::unordered_map<std::uint32_t, std::string> upperTextByContent;

    void forget() {
        contents.clear();
        names.clear();
        records.clear();
        recordById.clear();
        seenFiles.clear();
        unreadable.clear();
        monthFolderTimes.clear();
        upperTextByContent.clear();
    }

    std::string uniqueSuffix() {
        const std::uint64_t value = random();
        std::uint8_t bytes[4];
        std::memcpy(bytes, &value, sizeof bytes);
        return std::to_string(currentProcessId()) + "-" + hexDigits(bytes);
    }

    // Writes bytes under a temporary name in the final name's folder and publishes it.
    ArchiveFiles::Published store(const fs::path& final, std::string_view bytes) {
        const fs::path temporary =
            final.parent_path() /
            pathFromUtf8("." + utf8FromPath(final.filename()) + ".tmp-" + uniqueSuffix());
        if (!files->writeNew(temporary, bytes)) {
            throw ArchiveError(reasonOf("cannot write", temporary));
        }
        const ArchiveFiles::Published published = files->publish(temporary, final);
        if (published == ArchiveFiles::Published::Failed) {
            const std::string reason = reasonOf("cannot store", final);
            files->discard(temporary);
            throw ArchiveError(reason);
        }
        return published;
    }

    void makeFolders(const fs::path& path) {
        if (!files->makeFolders(path)) {
            throw ArchiveError(reasonOf("cannot make the folder", path));
        }
    }

    fs::path contentPath(const std::string& contentId) const {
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
        const CivilTime t = civilFromUtc(timeUtc);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d%02d%02d", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
        std::string stem = zoneLabel(zone.zone);
        if (!zone.name.empty()) {
            stem += "_" + zone.name;
        }
        stem = plainFileName(stem) + "_" + stamp;
        const fs::path programs = folder / kProgramsFolder;
        makeFolders(programs);
        // A second content of one zone, name and second gets its content's start in the name.
        if (store(programs / pathFromUtf8(stem + ".TXT"), text) ==
            ArchiveFiles::Published::AlreadyThere) {
            store(programs / pathFromUtf8(stem + "_" + contentId.substr(0, 8) + ".TXT"), text);
        }
    }

    StoredRecord stored(std::string id, const RecordContent& content) {
        StoredRecord record{std::move(id), content.origin, {}};
        record.zones.reserve(content.zones.size());
        for (const RecordZone& zone : content.zones) {
            record.zones.push_back({static_cast<std::uint8_t>(zone.zone),
                                    contents.add(zone.contentId), names.add(zone.name)});
        }
        return record;
    }

    // Reads the record files not read yet in the month folders that changed since the last look.
    void refresh() {
        std::vector<StoredRecord> found;
        const fs::path recordsFolder = folder / kRecordsFolder;
        std::error_code error;
        if (!fs::is_directory(recordsFolder, error)) {
            return;
        }
        try {
            scanMonths(recordsFolder, found);
        } catch (const fs::filesystem_error&) {
            // A folder gone while it was listed (a network share lost): what was read stands.
        }
        if (found.empty()) {
            return;
        }
        for (StoredRecord& record : found) {
            records.push_back(std::move(record));
        }
        std::sort(records.begin(), records.end(), newerFirst);
        recordById.clear();
        for (std::size_t i = 0; i < records.size(); ++i) {
            recordById.emplace(records[i].id, i);
        }
    }

    // Reads the month folders that changed since the last look.
    void scanMonths(const fs::path& recordsFolder, std::vector<StoredRecord>& found) {
        std::error_code error;
        const auto now = fs::file_time_type::clock::now();
        for (const auto& year : fs::directory_iterator(recordsFolder, error)) {
            std::error_code yearError;
            if (!year.is_directory(yearError)) {
                continue;
            }
            for (const auto& month : fs::directory_iterator(year.path(), yearError)) {
                std::error_code monthError;
                if (!month.is_directory(monthError)) {
                    continue;
                }
                const fs::file_time_type changed = fs::last_write_time(month.path(), monthError);
                if (monthError) {
                    continue;
                }
                const auto known = monthFolderTimes.find(month.path());
                if (known != monthFolderTimes.end() && known->second == changed &&
                    now - changed > kUnsettledFolderAge) {
                    continue;
                }
                readMonth(month.path(), found);
                monthFolderTimes[month.path()] = changed;  // once the whole folder was read
            }
        }
    }

    void readMonth(const fs::path& month, std::vector<StoredRecord>& found) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(month, error)) {
            const fs::path name = entry.path().filename();
            if (!isVisibleFile(name, kRecordSuffix)) {
                continue;
            }
            std::string fileName = utf8FromPath(name);
            if (seenFiles.count(fileName) != 0) {
                continue;
            }
            const std::optional<std::string> text = readWholeFile(utf8FromPath(entry.path()));
            const std::optional<RecordContent> content =
                text ? parseRecordText(*text) : std::nullopt;
            const std::string id = fileName.substr(0, fileName.size() - std::strlen(kRecordSuffix));
            if (content) {
                found.push_back(stored(id, *content));
            } else {
                unreadable.insert(fileName);
            }
            seenFiles.insert(std::move(fileName));
        }
    }

    ZoneVersion version(const StoredRecord& record, const StoredZone& zone) const {
        ZoneVersion version;
        version.id = record.id + ":" + zoneLabel(zone.zone);
        version.contentId = contents[zone.content];
        version.zone = zone.zone;
        version.name = names[zone.name];
        version.origin = record.origin;
        return version;
    }

    std::optional<ZoneImage> readImage(const std::string& contentId) const {
        if (contentId.size() != 64 ||
            contentId.find_first_not_of("0123456789abcdef") != std::string::npos) {
            return std::nullopt;
        }
        const std::optional<std::string> bytes =
            readWholeFile(utf8FromPath(contentPath(contentId)));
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

    // The content's program text in capitals, decoded once.
    const std::string& upperText(std::uint32_t content) {
        const auto known = upperTextByContent.find(content);
        if (known != upperTextByContent.end()) {
            return known->second;
        }
        std::string text;
        if (const std::optional<ZoneImage> image = readImage(contents[content])) {
            text = cp1251::toUpper(
                joinTextLines(zoneProgramText(zoneWords(*image), DecodeView::Sentences)));
        }
        return upperTextByContent.emplace(content, std::move(text)).first->second;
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
}

ProgramArchive::~ProgramArchive() = default;

const fs::path& ProgramArchive::folder() const {
    return state_->folder;
}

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
        s.storeContent(zones[i], content.zones[i].contentId, origin.timeUtc);
    }
    const CivilTime t = civilFromUtc(origin.timeUtc);
    char yearMonth[16];
    std::snprintf(yearMonth, sizeof yearMonth, "%04d/%02d", t.year, t.month);
    const fs::path month = s.folder / kRecordsFolder / pathFromUtf8(yearMonth);
    s.makeFolders(month);
    std::string pc = plainFileName(cp1251::fromUtf8(origin.pc));
    if (pc.empty()) {
        pc = "pc";
    }
    const std::string text = recordText(content);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string id = compactUtc(origin.timeUtc) + "_" + pc + "_" + s.uniqueSuffix();
        if (s.store(month / pathFromUtf8(id + kRecordSuffix), text) ==
            ArchiveFiles::Published::Done) {
            return id;
        }
    }
    throw ArchiveError("no unique record name in " + utf8FromPath(month));
}

std::vector<ZoneVersion> ProgramArchive::history(int zone) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.refresh();
    std::vector<ZoneVersion> versions;
    std::optional<std::uint32_t> lastContent;
    for (const StoredRecord& record : s.records) {
        for (const StoredZone& stored : record.zones) {
            if (stored.zone != zone) {
                continue;
            }
            if (lastContent == stored.content) {
                ++versions.back().repeats;
            } else {
                versions.push_back(s.version(record, stored));
                lastContent = stored.content;
            }
        }
    }
    return versions;
}

std::vector<ZoneVersion> ProgramArchive::log(const LogFilter& filter) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.refresh();
    const std::string nameText = filter.nameContains ? cp1251::toUpper(*filter.nameContains) : "";
    std::vector<ZoneVersion> versions;
    for (const StoredRecord& record : s.records) {
        if (filter.sinceUtc && record.origin.timeUtc < *filter.sinceUtc) {
            break;  // newest first: the rest are older still
        }
        for (const StoredZone& stored : record.zones) {
            if (filter.zone && stored.zone != *filter.zone) {
                continue;
            }
            if (filter.nameContains &&
                cp1251::toUpper(s.names[stored.name]).find(nameText) == std::string::npos) {
                continue;
            }
            versions.push_back(s.version(record, stored));
        }
    }
    return versions;
}

std::vector<ZoneVersion> ProgramArchive::search(const std::string& text) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.refresh();
    std::vector<ZoneVersion> versions;
    if (text.empty()) {
        return versions;
    }
    const std::string wanted = cp1251::toUpper(text);
    std::set<std::pair<std::uint32_t, std::uint8_t>> listed;
    // Each name and each content is looked at once, however many records hold it.
    std::unordered_map<std::uint32_t, bool> nameMatches;
    std::unordered_map<std::uint32_t, bool> textMatches;
    for (const StoredRecord& record : s.records) {
        for (const StoredZone& stored : record.zones) {
            if (listed.count({stored.content, stored.zone}) != 0) {
                continue;
            }
            auto name = nameMatches.find(stored.name);
            if (name == nameMatches.end()) {
                name =
                    nameMatches
                        .emplace(stored.name, cp1251::toUpper(s.names[stored.name]).find(wanted) !=
                                                  std::string::npos)
                        .first;
            }
            auto program = textMatches.find(stored.content);
            if (program == textMatches.end() && !name->second) {
                program = textMatches
                              .emplace(stored.content, s.upperText(stored.content).find(wanted) !=
                                                           std::string::npos)
                              .first;
            }
            if (name->second || program->second) {
                listed.insert({stored.content, stored.zone});
                versions.push_back(s.version(record, stored));
            }
        }
    }
    return versions;
}

std::optional<ZoneVersion> ProgramArchive::find(const std::string& versionId) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    const std::size_t colon = versionId.rfind(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    s.refresh();
    const auto record = s.recordById.find(versionId.substr(0, colon));
    if (record == s.recordById.end()) {
        return std::nullopt;
    }
    const StoredRecord& found = s.records[record->second];
    const std::string label = versionId.substr(colon + 1);
    for (const StoredZone& stored : found.zones) {
        if (zoneLabel(stored.zone) == label) {
            return s.version(found, stored);
        }
    }
    return std::nullopt;
}

std::optional<ZoneImage> ProgramArchive::image(const std::string& contentId) const {
    return state_->readImage(contentId);
}

int ProgramArchive::unreadableRecords() const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.refresh();
    return static_cast<int>(s.unreadable.size());
}

void ProgramArchive::forgetReading() {
    std::lock_guard lock(state_->mutex);
    state_->forget();
}

}  // namespace zmu::archive
