// SPDX-License-Identifier: GPL-3.0-or-later
// The records of an archive as they are kept in memory: each string once in a table, each zone of
// a record as three small numbers. 100,000 saves of whole cassettes fit in about 100 MB this way.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/program_archive.h"

namespace zmu::archive {

// Strings kept once, numbered in order of arrival.
class StringTable {
  public:
    std::uint32_t add(std::string_view text) {
        const auto known = numbers_.find(text);
        if (known != numbers_.end()) {
            return known->second;
        }
        const auto number = static_cast<std::uint32_t>(texts_.size());
        // A deque never moves its strings, so the map's keys may point into them.
        numbers_.emplace(std::string_view(texts_.emplace_back(text)), number);
        return number;
    }
    const std::string& operator[](std::uint32_t number) const { return texts_[number]; }
    std::size_t size() const { return texts_.size(); }
    void clear() {
        numbers_.clear();
        texts_.clear();
    }

  private:
    std::deque<std::string> texts_;
    std::unordered_map<std::string_view, std::uint32_t> numbers_;
};

// One zone of a stored record.
struct StoredZone {
    std::uint32_t content = 0;  // in the contents table
    std::uint32_t name = 0;     // in the names table
    std::uint8_t zone = 0;      // 0..79
};

struct StoredRecord {
    std::string id;  // the record file's name without ".txt"
    Origin origin;
    std::vector<StoredZone> zones;
};

// Newest first; records of one second by id, so that every reading lists them alike.
inline bool newerFirst(const StoredRecord& a, const StoredRecord& b) {
    if (a.origin.timeUtc != b.origin.timeUtc) {
        return a.origin.timeUtc > b.origin.timeUtc;
    }
    return a.id > b.id;
}

// The contents (hex content names) and catalog names that stored zones number.
struct StoredTables {
    StringTable contents;
    StringTable names;
    void clear() {
        contents.clear();
        names.clear();
    }
};

}  // namespace zmu::archive
