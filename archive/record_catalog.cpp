// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/record_catalog.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <system_error>

#include "archive/archive_files.h"
#include "archive/record_text.h"
#include "storage/file_io.h"
#include "storage/utf8_path.h"

namespace zmu::archive {

namespace fs = std::filesystem;

namespace {

// A folder changed this recently is listed again even when its time looks the same: a file system
// that keeps times in whole seconds shows no change for a file added within the same second.
constexpr auto kUnsettledFolderAge = std::chrono::seconds(5);

}  // namespace

RecordCatalog::RecordCatalog(fs::path recordsFolder, fs::path monthIndexFolder)
    : recordsFolder_(std::move(recordsFolder)), monthIndexFolder_(std::move(monthIndexFolder)) {}

const StoredRecord* RecordCatalog::find(std::string_view id) const {
    const auto found = recordById_.find(id);
    return found == recordById_.end() ? nullptr : found->second;
}

std::size_t RecordCatalog::unreadableFiles() const {
    std::size_t count = 0;
    for (const auto& [key, month] : months_) {
        count += month.unreadable.size();
    }
    return count;
}

void RecordCatalog::clear() {
    tables_.clear();
    months_.clear();
    records_.clear();
    recordById_.clear();
}

StoredRecord RecordCatalog::stored(std::string id, const RecordContent& content) {
    StoredRecord record{std::move(id), content.origin, {}};
    record.zones.reserve(content.zones.size());
    for (const RecordZone& zone : content.zones) {
        record.zones.push_back({tables_.contents.add(zone.contentId), tables_.names.add(zone.name),
                                static_cast<std::uint8_t>(zone.zone)});
    }
    return record;
}

// The local index's file for a month folder; empty when the month is not indexed.
fs::path RecordCatalog::monthIndexPath(const std::string& month) const {
    const bool plain = month.size() == 7 && month[4] == '/' &&
                       month.find_first_not_of("0123456789/") == std::string::npos;
    if (monthIndexFolder_.empty() || !plain) {
        return {};
    }
    return monthIndexFolder_ / pathFromUtf8(month.substr(0, 4) + "-" + month.substr(5) + ".index");
}

// Reads the record files that changed since the last look: first from the local index, then
// the month folders whose time moved since.
void RecordCatalog::refresh() {
    std::error_code error;
    if (!fs::is_directory(recordsFolder_, error)) {
        return;
    }
    bool changed = false;
    std::set<std::string> listed;
    bool listedWhole = true;
    try {
        for (const auto& year : fs::directory_iterator(recordsFolder_)) {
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
        for (auto month = months_.begin(); month != months_.end();) {
            if (listed.count(month->first) == 0) {
                month = months_.erase(month);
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
bool RecordCatalog::refreshMonth(const std::string& key, const fs::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error) {
        return false;
    }
    const std::int64_t timeCount = time.time_since_epoch().count();
    bool changed = false;
    auto known = months_.find(key);
    if (known == months_.end()) {
        known = months_.emplace(key, readMonthIndex(key)).first;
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

MonthRecords RecordCatalog::readMonthIndex(const std::string& key) {
    const fs::path path = monthIndexPath(key);
    if (path.empty()) {
        return {};
    }
    const std::optional<std::string> bytes = readWholeFile(utf8FromPath(path));
    std::optional<MonthRecords> month = bytes ? parseMonthIndex(*bytes, tables_) : std::nullopt;
    return month ? std::move(*month) : MonthRecords{};
}

// Only a cache: a month that cannot be written is read from its files next time.
void RecordCatalog::writeMonthIndex(const std::string& key, const MonthRecords& month) const {
    const fs::path path = monthIndexPath(key);
    if (path.empty()) {
        return;
    }
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    replaceFileAtomically(utf8FromPath(path), monthIndexBytes(month, tables_));
}

// Lists the month folder: reads the record files not known yet and forgets those gone.
// nullopt when the folder could not be listed whole; otherwise whether the records changed
// (and with them where they lie).
std::optional<bool> RecordCatalog::relistMonth(const fs::path& path, MonthRecords& month) {
    std::set<std::string> names;
    try {
        for (const auto& entry : fs::directory_iterator(path)) {
            const fs::path name = entry.path().filename();
            if (isPublishedFile(name, kRecordSuffix)) {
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
        const std::optional<RecordContent> content = text ? parseRecordText(*text) : std::nullopt;
        if (content) {
            const std::size_t idLength = name.size() - std::strlen(kRecordSuffix);
            month.records.push_back(stored(name.substr(0, idLength), *content));
        } else {
            month.unreadable.push_back(name);
        }
    }
    return true;
}

void RecordCatalog::rebuildOrder() {
    records_.clear();
    recordById_.clear();
    for (const auto& [key, month] : months_) {
        for (const StoredRecord& record : month.records) {
            records_.push_back(&record);
        }
    }
    std::sort(records_.begin(), records_.end(),
              [](const StoredRecord* a, const StoredRecord* b) { return newerFirst(*a, *b); });
    recordById_.reserve(records_.size());
    for (const StoredRecord* record : records_) {
        recordById_.emplace(record->id, record);
    }
}

}  // namespace zmu::archive
