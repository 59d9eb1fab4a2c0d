// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/month_index.h"

#include <array>
#include <limits>
#include <unordered_map>

#include "archive/hex_digits.h"
#include "archive/index_bytes.h"
#include "layout/memory_map.h"

namespace zmu::archive {

namespace {

// Turns one month's records into the bytes of an index file and back. In memory, zones refer to
// contents and names by their numbers in StoredTables; the file uses numbers of its own and
// carries the digests and strings they stand for. Reading therefore takes the records first, then
// the tables, checks every number, and only then exchanges the file's numbers for those of
// StoredTables. Both functions must handle the same fields in the same order, and a changed layout
// needs a changed magic, since the checksum of an older file would still match.
constexpr std::string_view kMagic = "ZMU month index 1\n";
// A SHA-256 digest as raw bytes, half the length of its 64 hex digits.
constexpr std::size_t kContentBytes = 32;
// Stands in the file for a missing settledTime, so this one value cannot be kept as a time.
constexpr std::int64_t kUnsettled = std::numeric_limits<std::int64_t>::min();
// One zone in the file: its number in one byte, then the content number and the name number, 9
// bytes in all.
constexpr std::size_t kZoneBytes = 1 + 4 + 4;

// Builds the number byte by byte, so neither alignment nor the PC's byte order matters.
std::uint32_t littleU32(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
    }
    return value;
}

// The strings of one file, numbered in order of first use.
class LocalTable {
  public:
    // The next free number is the count so far, and try_emplace ignores it for a number already
    // known. Calls with 70, 12, 70 return 0, 1, 0 and leave order() as {70, 12}.
    std::uint32_t number(std::uint32_t global) {
        const auto [it, added] =
            numbers_.try_emplace(global, static_cast<std::uint32_t>(order_.size()));
        if (added) {
            order_.push_back(global);
        }
        return it->second;
    }
    const std::vector<std::uint32_t>& order() const { return order_; }

  private:
    std::unordered_map<std::uint32_t, std::uint32_t> numbers_;
    std::vector<std::uint32_t> order_;
};

}  // namespace

std::string monthIndexBytes(const MonthRecords& month, const StoredTables& tables) {
    LocalTable contents;
    LocalTable names;
    std::vector<std::string> strings;  // the origins' strings, each once
    std::unordered_map<std::string, std::uint32_t> stringNumbers;
    const auto stringNumber = [&](const std::string& text) {
        const auto [it, added] =
            stringNumbers.try_emplace(text, static_cast<std::uint32_t>(strings.size()));
        if (added) {
            strings.push_back(text);
        }
        return it->second;
    };
    // The records with numbers of this file's own; its tables follow them.
    IndexWriter file(kMagic);
    file.i64(month.settledTime.value_or(kUnsettled));
    file.u32(static_cast<std::uint32_t>(month.records.size()));
    for (const StoredRecord& record : month.records) {
        const Origin& origin = record.origin;
        file.text(record.id);
        file.i64(origin.timeUtc);
        file.u8(origin.direction == Direction::WrittenTo ? 1 : 0);
        for (const std::string* part :
             {&origin.operation, &origin.where, &origin.program, &origin.pc, &origin.user}) {
            file.u32(stringNumber(*part));
        }
        file.u32(static_cast<std::uint32_t>(record.zones.size()));
        for (const StoredZone& zone : record.zones) {
            file.u8(zone.zone);
            file.u32(contents.number(zone.content));
            file.u32(names.number(zone.name));
        }
    }
    // The tables can be written only after the records, because the loop above is what fills them.
    file.u32(static_cast<std::uint32_t>(contents.order().size()));
    for (const std::uint32_t content : contents.order()) {
        // Written without a length: the reader takes exactly kContentBytes for each digest.
        file.raw(tables.contents.digest(content));
    }
    file.u32(static_cast<std::uint32_t>(names.order().size()));
    for (const std::uint32_t name : names.order()) {
        file.text(tables.names[name]);
    }
    file.u32(static_cast<std::uint32_t>(strings.size()));
    for (const std::string& text : strings) {
        file.text(text);
    }
    file.u32(static_cast<std::uint32_t>(month.unreadable.size()));
    for (const std::string& name : month.unreadable) {
        file.text(name);
    }
    return file.finish();
}

std::optional<MonthRecords> parseMonthIndex(std::string_view bytes, StoredTables& tables) {
    // A damaged file is not tested for here: a failed reader gives zeros and empty strings, so the
    // reads below run through harmlessly until the atEnd test.
    IndexReader in(bytes, kMagic);
    MonthRecords month;
    const std::int64_t settled = in.i64();
    if (settled != kUnsettled) {
        month.settledTime = settled;
    }
    // The records' numbers are this file's own until its tables are read.
    std::vector<std::array<std::uint32_t, 5>> originStrings(in.count(4 + 8 + 1 + 5 * 4 + 4));
    // count() has refused a number of records that the remaining bytes could not hold at the least
    // size of 37 each (4 + 8 + 1 + 20 + 4), so a wrong count cannot ask for memory out of
    // proportion to the file.
    month.records.resize(originStrings.size());
    for (std::size_t r = 0; r < month.records.size(); ++r) {
        StoredRecord& record = month.records[r];
        record.id = std::string(in.text());
        record.origin.timeUtc = in.i64();
        record.origin.direction = in.u8() == 1 ? Direction::WrittenTo : Direction::ReadFrom;
        for (std::uint32_t& number : originStrings[r]) {
            number = in.u32();
        }
        // The bulk of the file: read as one block, each zone 9 bytes.
        record.zones.resize(in.count(kZoneBytes));
        const std::string_view block = in.raw(record.zones.size() * kZoneBytes);
        for (std::size_t z = 0; z < record.zones.size() && !in.failed(); ++z) {
            const char* entry = block.data() + z * kZoneBytes;
            // In the file the zone's byte comes first, then the content at offset 1 and the name
            // at offset 5; the struct takes them as content, name, zone.
            record.zones[z] = {littleU32(entry + 1), littleU32(entry + 5),
                               static_cast<std::uint8_t>(entry[0])};
        }
    }
    // These views point into the caller's bytes and are used only within this call.
    std::vector<std::string_view> contents(in.count(kContentBytes));
    for (std::string_view& content : contents) {
        content = in.raw(kContentBytes);
    }
    // Four bytes is the least a string can take: the length of an empty one.
    std::vector<std::string_view> names(in.count(4));
    for (std::string_view& name : names) {
        name = in.text();
    }
    std::vector<std::string_view> strings(in.count(4));
    for (std::string_view& text : strings) {
        text = in.text();
    }
    month.unreadable.resize(in.count(4));
    for (std::string& name : month.unreadable) {
        name = std::string(in.text());
    }
    // One test for all the reads above: it fails after a failed read and also when bytes are left
    // over.
    if (!in.atEnd()) {
        return std::nullopt;
    }
    // Every number is checked before it is used as an index below, and before the shared tables
    // change, so a refused file leaves no trace in them.
    for (std::size_t r = 0; r < month.records.size(); ++r) {
        for (const std::uint32_t number : originStrings[r]) {
            if (number >= strings.size()) {
                return std::nullopt;
            }
        }
        for (const StoredZone& zone : month.records[r].zones) {
            if (zone.zone >= kZoneCount || zone.content >= contents.size() ||
                zone.name >= names.size()) {
                return std::nullopt;
            }
        }
    }
    // Whole and consistent: only now do the tables gain its strings.
    std::vector<std::uint32_t> contentNumbers;
    contentNumbers.reserve(contents.size());
    for (const std::string_view content : contents) {
        // Position i holds the shared number of the file's content i; nameNumbers does the same
        // for names.
        contentNumbers.push_back(tables.contents.addDigest(content));
    }
    std::vector<std::uint32_t> nameNumbers;
    nameNumbers.reserve(names.size());
    for (const std::string_view name : names) {
        nameNumbers.push_back(tables.names.add(name));
    }
    for (std::size_t r = 0; r < month.records.size(); ++r) {
        Origin& origin = month.records[r].origin;
        const auto& numbers = originStrings[r];
        origin.operation = strings[numbers[0]];
        origin.where = strings[numbers[1]];
        origin.program = strings[numbers[2]];
        origin.pc = strings[numbers[3]];
        origin.user = strings[numbers[4]];
        for (StoredZone& zone : month.records[r].zones) {
            // If the file's content 0 has the number 70 in the shared table, a zone holding 0 gets
            // 70 here.
            zone.content = contentNumbers[zone.content];
            zone.name = nameNumbers[zone.name];
        }
    }
    return month;
}

}  // namespace zmu::archive
