// SPDX-License-Identifier: GPL-3.0-or-later
// One month folder of records as the local index keeps it: the records already read, the files
// that are not whole records, and the folder's time when it was last listed. A program that starts
// reads these instead of every record file, and lists again only the months whose folder changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/stored_records.h"

namespace zmu::archive {

struct MonthRecords {
    // The folder's last write time when it was listed, if no file could still have been arriving
    // then; nullopt: list it again next time.
    std::optional<std::int64_t> settledTime;
    std::vector<StoredRecord> records;
    std::vector<std::string> unreadable;  // file names that hold no whole record
};

std::string monthIndexBytes(const MonthRecords& month, const StoredTables& tables);
// nullopt when the bytes are not a whole index file of this version; tables gain the file's
// strings only when it is read whole.
std::optional<MonthRecords> parseMonthIndex(std::string_view bytes, StoredTables& tables);

}  // namespace zmu::archive
