// SPDX-License-Identifier: GPL-3.0-or-later
// The records of an archive folder as read so far, newest first, kept in step with the folder:
// each month folder's records are listed again only when the folder's time moved, and with a local
// index a program started anew takes each unchanged month from it instead of reading its files.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/month_index.h"
#include "archive/record_text.h"
#include "archive/stored_records.h"

namespace zmu::archive {

// A record file's name: the record's id and this.
inline constexpr char kRecordSuffix[] = ".txt";

class RecordCatalog {
  public:
    // recordsFolder: the archive's "records"; monthIndexFolder: where the local index keeps the
    // months (empty: no index).
    RecordCatalog(std::filesystem::path recordsFolder, std::filesystem::path monthIndexFolder);

    // Reads what changed in the folder since the last look. A folder that cannot be listed (a
    // network share gone) leaves what was read as it was.
    void refresh();

    StoredTables& tables() { return tables_; }
    const StoredTables& tables() const { return tables_; }
    const std::vector<const StoredRecord*>& newestFirst() const { return records_; }
    // The record of that id (its file's name without ".txt"); nullptr when none was read.
    const StoredRecord* find(std::string_view id) const;
    // The record files that hold no whole record.
    std::size_t unreadableFiles() const;
    // Forgets what was read, as a program started anew would (the local index stays).
    void clear();

  private:
    StoredRecord stored(std::string id, const RecordContent& content);
    std::filesystem::path monthIndexPath(const std::string& month) const;
    bool refreshMonth(const std::string& key, const std::filesystem::path& path);
    MonthRecords readMonthIndex(const std::string& key);
    void writeMonthIndex(const std::string& key, const MonthRecords& month) const;
    std::optional<bool> relistMonth(const std::filesystem::path& path, MonthRecords& month);
    void rebuildOrder();

    std::filesystem::path recordsFolder_;
    std::filesystem::path monthIndexFolder_;
    StoredTables tables_;
    std::map<std::string, MonthRecords> months_;  // by "YYYY/MM"
    std::vector<const StoredRecord*> records_;    // every month's, newest first
    std::unordered_map<std::string_view, const StoredRecord*> recordById_;
};

}  // namespace zmu::archive
