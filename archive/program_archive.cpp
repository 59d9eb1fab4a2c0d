// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/program_archive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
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
#include "archive/month_index.h"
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

constexpr char kRecordsFolder[] = "records";
constexpr char kZonesFolder[] = "zones";
constexpr char kProgramsFolder[] = "programs";
constexpr char kRecordSuffix[] = ".txt";
constexpr char kZoneSuffix[] = ".zone";

// A folder changed this recently is listed again even when its time looks the same: a file system
// that keeps times in whole seconds shows no change for a file added within the same second.
constexpr auto kUnsettledFolderAge = std::chrono::seconds(5);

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
    StoredTables tables;
    std::map<std::string, MonthRecords> months;  // by "YYYY/MM"
    std::vector<const StoredRecord*> records;    // every month's, newest first
    std::unordered_map<std::string_view, const StoredRecord*> recordById;
    // Program texts in capitals by content number (no data: not known yet), lying in textBytes;
    // the ones decoded here and not yet in the local index.
    std::vector<std::string_view> upperTexts;
    TextBytes textBytes;
    std::vector<std::pair<std::string, std::string>> unsavedTexts;
    bool textIndexRead = false;

    void forget() {
        tables.clear();
        months.clear();
        records.clear();
        recordById.clear();
        upperTexts.clear();
        textBytes.clear();
        unsavedTexts.clear();
        textIndexRead = false;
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
        // The search's text too, while it is at hand.
        const std::string& upper = textBytes.held.emplace_back(cp1251::toUpper(text));
        const std::uint32_t content = tables.contents.add(contentId);
        if (!indexFolder.empty()) {
            unsavedTexts.emplace_back(tables.contents.digest(content), upper);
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
            record.zones.push_back({tables.contents.add(zone.contentId),
                                    tables.names.add(zone.name),
                                    static_cast<std::uint8_t>(zone.zone)});
        }
        return record;
    }

    // The local index's file for a month folder; empty when the month is not indexed.
    fs::path monthIndexPath(const std::string& month) const {
        const bool plain = month.size() == 7 && month[4] == '/' &&
                           month.find_first_not_of("0123456789/") == std::string::npos;
        if (indexFolder.empty() || !plain) {
            return {};
        }
        return indexFolder / "months" /
               pathFromUtf8(month.substr(0, 4) + "-" + month.substr(5) + ".index");
    }

    // Reads the record files that changed since the last look: first from the local index, then
    // the month folders whose time moved since.
    void refresh() {
        const fs::path recordsFolder = folder / kRecordsFolder;
        std::error_code error;
        if (!fs::is_directory(recordsFolder, error)) {
            return;
        }
        bool changed = false;
        std::set<std::string> listed;
        bool listedWhole = true;
        try {
            for (const auto& year : fs::directory_iterator(recordsFolder)) {
                std::error_code yearError;
                if (!year.is_directory(yearError)) {
                    continue;
                }
                for (const auto& month : fs::directory_iterator(year.path())) {
                    std::error_code monthError;
                    if (!month.is_directory(monthError)) {
                        continue;
                    }
                    const std::string key = utf8FromPath(year.path().filename()) + "/" +
                                            utf8FromPath(month.path().filename());
                    listed.insert(key);
                    changed |= refreshMonth(key, month.path());
                }
            }
        } catch (const fs::filesystem_error&) {
            // A folder gone while it was listed (a network share lost): what was read stands.
            listedWhole = false;
        }
        if (listedWhole) {
            for (auto month = months.begin(); month != months.end();) {
                if (listed.count(month->first) == 0) {
                    month = months.erase(month);
                    changed = true;
                } else {
                    ++month;
                }
            }
        }
        if (changed) {
            rebuildOrder();
        }
    }

    // Brings one month up to date; true when its records changed.
    bool refreshMonth(const std::string& key, const fs::path& path) {
        std::error_code error;
        const fs::file_time_type time = fs::last_write_time(path, error);
        if (error) {
            return false;
        }
        const std::int64_t timeCount = time.time_since_epoch().count();
        bool changed = false;
        auto known = months.find(key);
        if (known == months.end()) {
            known = months.emplace(key, readMonthIndex(key)).first;
            changed = !known->second.records.empty();
        }
        MonthRecords& month = known->second;
        if (month.settledTime == timeCount) {
            return changed;
        }
        // A folder changed this recently may still get a file within the same tick of its time,
        // which a file system that keeps whole seconds would not show: list it again next time.
        const bool settled = fs::file_time_type::clock::now() - time > kUnsettledFolderAge;
        const std::optional<bool> relisted = relistMonth(path, month);
        if (!relisted) {
            return changed;
        }
        const std::optional<std::int64_t> settledTime =
            settled ? std::optional(timeCount) : std::nullopt;
        if (*relisted || settledTime != month.settledTime) {
            month.settledTime = settledTime;
            writeMonthIndex(key, month);
        }
        return changed || *relisted;
    }

    MonthRecords readMonthIndex(const std::string& key) {
        const fs::path path = monthIndexPath(key);
        if (path.empty()) {
            return {};
        }
        const std::optional<std::string> bytes = readWholeFile(utf8FromPath(path));
        std::optional<MonthRecords> month = bytes ? parseMonthIndex(*bytes, tables) : std::nullopt;
        return month ? std::move(*month) : MonthRecords{};
    }

    // Only a cache: a month that cannot be written is read from its files next time.
    void writeMonthIndex(const std::string& key, const MonthRecords& month) const {
        const fs::path path = monthIndexPath(key);
        if (path.empty()) {
            return;
        }
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        replaceFileAtomically(utf8FromPath(path), monthIndexBytes(month, tables));
    }

    // Lists the month folder: reads the record files not known yet and forgets those gone.
    // nullopt when the folder could not be listed whole; otherwise whether the records changed
    // (and with them where they lie).
    std::optional<bool> relistMonth(const fs::path& path, MonthRecords& month) {
        std::set<std::string> names;
        try {
            for (const auto& entry : fs::directory_iterator(path)) {
                const fs::path name = entry.path().filename();
                if (isVisibleFile(name, kRecordSuffix)) {
                    names.insert(utf8FromPath(name));
                }
            }
        } catch (const fs::filesystem_error&) {
            return std::nullopt;
        }
        const auto fileOf = [](const StoredRecord& record) { return record.id + kRecordSuffix; };
        std::set<std::string> known(month.unreadable.begin(), month.unreadable.end());
        for (const StoredRecord& record : month.records) {
            known.insert(fileOf(record));
        }
        if (known == names) {
            return false;
        }
        std::erase_if(month.records,
                      [&](const StoredRecord& record) { return names.count(fileOf(record)) == 0; });
        std::erase_if(month.unreadable,
                      [&](const std::string& name) { return names.count(name) == 0; });
        for (const std::string& name : names) {
            if (known.count(name) != 0) {
                continue;
            }
            const std::optional<std::string> text =
                readWholeFile(utf8FromPath(path / pathFromUtf8(name)));
            const std::optional<RecordContent> content =
                text ? parseRecordText(*text) : std::nullopt;
            if (content) {
                const std::size_t idLength = name.size() - std::strlen(kRecordSuffix);
                month.records.push_back(stored(name.substr(0, idLength), *content));
            } else {
                month.unreadable.push_back(name);
            }
        }
        return true;
    }

    void rebuildOrder() {
        records.clear();
        recordById.clear();
        for (const auto& [key, month] : months) {
            for (const StoredRecord& record : month.records) {
                records.push_back(&record);
            }
        }
        std::sort(records.begin(), records.end(),
                  [](const StoredRecord* a, const StoredRecord* b) { return newerFirst(*a, *b); });
        recordById.reserve(records.size());
        for (const StoredRecord* record : records) {
            recordById.emplace(record->id, record);
        }
    }

    ZoneVersion version(const StoredRecord& record, const StoredZone& zone) const {
        ZoneVersion version;
        version.id = record.id + ":" + zoneLabel(zone.zone);
        version.contentId = tables.contents[zone.content];
        version.zone = zone.zone;
        version.name = tables.names[zone.name];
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

    fs::path textIndexFolder() const {
        return indexFolder.empty() ? fs::path() : indexFolder / "texts";
    }

    bool knowsText(std::uint32_t content) const {
        return content < upperTexts.size() && upperTexts[content].data() != nullptr;
    }

    void keepText(std::uint32_t content, std::string_view upper) {
        if (upperTexts.size() <= content) {
            upperTexts.resize(tables.contents.size());
        }
        upperTexts[content] = upper.data() != nullptr ? upper : std::string_view("");
    }

    // The texts decoded at an earlier start, read once.
    void readTextIndexOnce() {
        if (textIndexRead || indexFolder.empty()) {
            return;
        }
        textIndexRead = true;
        readTextIndex(textIndexFolder(), uniqueSuffix(), textBytes,
                      [this](std::string_view digest, std::string_view text) {
                          const std::uint32_t content = tables.contents.addDigest(digest);
                          if (!knowsText(content)) {
                              keepText(content, text);
                          }
                      });
    }

    // The content's program text in capitals, decoded once.
    std::string_view upperText(std::uint32_t content) {
        if (!knowsText(content)) {
            const std::string contentId = tables.contents[content];
            std::string_view text;
            if (const std::optional<ZoneImage> image = readImage(contentId)) {
                text = textBytes.held.emplace_back(cp1251::toUpper(
                    joinTextLines(zoneProgramText(zoneWords(*image), DecodeView::Sentences))));
                if (!indexFolder.empty()) {
                    unsavedTexts.emplace_back(tables.contents.digest(content), text);
                }
            }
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
}

ProgramArchive::~ProgramArchive() {
    std::lock_guard lock(state_->mutex);
    state_->saveTexts();
}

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

std::vector<ZoneVersion> ProgramArchive::history(int zone, std::size_t limit) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.refresh();
    std::vector<ZoneVersion> versions;
    std::optional<std::uint32_t> lastContent;
    for (const StoredRecord* record : s.records) {
        for (const StoredZone& stored : record->zones) {
            if (stored.zone != zone) {
                continue;
            }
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

std::vector<ZoneVersion> ProgramArchive::log(const LogFilter& filter) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.refresh();
    const std::string nameText = filter.nameContains ? cp1251::toUpper(*filter.nameContains) : "";
    std::vector<ZoneVersion> versions;
    for (const StoredRecord* record : s.records) {
        if (filter.sinceUtc && record->origin.timeUtc < *filter.sinceUtc) {
            break;  // newest first: the rest are older still
        }
        for (const StoredZone& stored : record->zones) {
            if (filter.zone && stored.zone != *filter.zone) {
                continue;
            }
            if (filter.nameContains &&
                cp1251::toUpper(s.tables.names[stored.name]).find(nameText) == std::string::npos) {
                continue;
            }
            versions.push_back(s.version(*record, stored));
        }
    }
    return versions;
}

std::vector<ZoneVersion> ProgramArchive::search(const std::string& text, std::size_t limit) const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.refresh();
    std::vector<ZoneVersion> versions;
    if (text.empty()) {
        return versions;
    }
    s.readTextIndexOnce();
    const TextSearch wanted(cp1251::toUpper(text));
    const auto holds = [&wanted](std::string_view where) { return wanted.foundIn(where); };
    // Each name and each content is looked at once, however many records hold it: unknown,
    // no, yes.
    std::vector<std::int8_t> nameMatches(s.tables.names.size(), -1);
    std::vector<std::int8_t> textMatches(s.tables.contents.size(), -1);
    std::unordered_set<std::uint64_t> listed;  // content and zone
    for (const StoredRecord* record : s.records) {
        for (const StoredZone& stored : record->zones) {
            std::int8_t& name = nameMatches[stored.name];
            if (name < 0) {
                name = holds(cp1251::toUpper(s.tables.names[stored.name])) ? 1 : 0;
            }
            std::int8_t& program = textMatches[stored.content];
            if (name == 0 && program < 0) {
                program = holds(s.upperText(stored.content)) ? 1 : 0;
            }
            if (name == 0 && program == 0) {
                continue;
            }
            if (!listed.insert(std::uint64_t{stored.content} << 8 | stored.zone).second) {
                continue;
            }
            if (versions.size() == limit) {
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
    const std::size_t colon = versionId.rfind(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    s.refresh();
    const auto record = s.recordById.find(std::string_view(versionId).substr(0, colon));
    if (record == s.recordById.end()) {
        return std::nullopt;
    }
    const std::string label = versionId.substr(colon + 1);
    for (const StoredZone& stored : record->second->zones) {
        if (zoneLabel(stored.zone) == label) {
            return s.version(*record->second, stored);
        }
    }
    return std::nullopt;
}

std::optional<ZoneImage> ProgramArchive::image(const std::string& contentId) const {
    return state_->readImage(contentId);
}

fs::path localIndexFolder(const fs::path& cacheFolder, const fs::path& archiveFolder) {
    std::error_code error;
    fs::path absolute = fs::absolute(archiveFolder, error);
    if (error) {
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
    s.refresh();
    std::size_t count = 0;
    for (const auto& [key, month] : s.months) {
        count += month.unreadable.size();
    }
    return static_cast<int>(count);
}

void ProgramArchive::forgetReading() {
    std::lock_guard lock(state_->mutex);
    state_->forget();
}

}  // namespace zmu::archive
