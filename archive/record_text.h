// SPDX-License-Identifier: GPL-3.0-or-later
// A record as a small UTF-8 text that a person can read: one "key=value" line for each part of the
// origin, one "zone=" line per zone (its number as the lathe shows it, its content name and its
// catalog name), and "end" last, so that a copy cut short is told from a whole record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/program_archive.h"

namespace zmu::archive {

struct RecordZone {
    int zone = 0;  // 0..79
    std::string contentId;
    std::string name;  // Windows-1251
};

struct RecordContent {
    Origin origin;
    std::vector<RecordZone> zones;
};

std::string recordText(const RecordContent& record);
// nullopt when the text is not a whole record this program can read.
std::optional<RecordContent> parseRecordText(std::string_view text);

// "read from" / "written to", as records and listings word the direction.
const char* directionWord(Direction direction);

}  // namespace zmu::archive
