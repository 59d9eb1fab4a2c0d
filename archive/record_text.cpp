// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/record_text.h"

#include <charconv>

#include "archive/archive_time.h"
#include "codec/cp1251.h"
#include "layout/memory_map.h"

namespace zmu::archive {

namespace {

// Converts an archive record to text and back: a fixed first line, one key=value line per origin
// field and per zone, then "end". recordText writes the lines and parseRecordText reads them,
// giving nullopt for the whole record on the first line it cannot accept, which RecordCatalog then
// counts as an unreadable file. Values pass through escaped on the way out and unescaped on the
// way in, so a line break inside a value cannot split a line. Zone names are Windows-1251 in
// memory and UTF-8 in the text.
constexpr std::string_view kFirstLine = "ZMU archive record 1";
constexpr std::size_t kContentIdLength = 64;

// Keeps each value on its line: a backslash, CR and LF are written as \\, \r and \n.
std::string escaped(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '\\':
                text += "\\\\";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            default:
                text += c;
        }
    }
    return text;
}

// The reverse of escaped. A backslash at the very end or before any other character gives nullopt,
// since escaped never writes one.
std::optional<std::string> unescaped(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            text += value[i];
            continue;
        }
        // Steps onto the character after the backslash; the loop's own increment then passes it,
        // so an escaped backslash followed by n gives a backslash and an n, not a line feed.
        if (++i == value.size()) {
            return std::nullopt;
        }
        switch (value[i]) {
            case '\\':
                text += '\\';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return text;
}

// Capital hex digits are refused too, so one content has a single spelling wherever ids are
// compared as strings.
bool isContentId(std::string_view text) {
    if (text.size() != kContentIdLength) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// "101 <content> <name>": the name may be empty and may hold spaces.
std::optional<RecordZone> parseZone(std::string_view value) {
    const std::size_t space = value.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    int label = 0;
    const std::string_view labelText = value.substr(0, space);
    // from_chars stops quietly at the first non-digit, so the end check is what refuses "101x".
    // The range check keeps the zone number within 0..kZoneCount - 1.
    const auto [end, error] =
        std::from_chars(labelText.data(), labelText.data() + labelText.size(), label);
    if (error != std::errc() || end != labelText.data() + labelText.size() ||
        label < kFirstZoneLabel || label >= kFirstZoneLabel + kZoneCount) {
        return std::nullopt;
    }
    std::string_view rest = value.substr(space + 1);
    // substr cuts short when less text is left, and isContentId then fails on the length; past
    // that check, remove_prefix has its 64 characters.
    const std::string_view contentId = rest.substr(0, kContentIdLength);
    if (!isContentId(contentId)) {
        return std::nullopt;
    }
    rest.remove_prefix(kContentIdLength);
    if (!rest.empty() && rest.front() != ' ') {
        return std::nullopt;
    }
    // Only the one separating space is dropped, so a name's own leading spaces survive.
    const std::optional<std::string> name = unescaped(rest.empty() ? rest : rest.substr(1));
    if (!name) {
        return std::nullopt;
    }
    return RecordZone{label - kFirstZoneLabel, std::string(contentId), cp1251::fromUtf8(*name)};
}

}  // namespace

// These words are part of the file format: parseRecordText compares with the same two literals, so
// both must change together.
const char* directionWord(Direction direction) {
    return direction == Direction::ReadFrom ? "read from" : "written to";
}

// Zone numbers and content ids are written unchecked; values that parseZone refuses would make the
// whole record unreadable.
std::string recordText(const RecordContent& record) {
    const Origin& origin = record.origin;
    std::string text(kFirstLine);
    text += "\ntime=" + isoUtc(origin.timeUtc);
    text += "\ndirection=";
    text += directionWord(origin.direction);
    text += "\noperation=" + escaped(origin.operation);
    text += "\nwhere=" + escaped(origin.where);
    text += "\nprogram=" + escaped(origin.program);
    text += "\npc=" + escaped(origin.pc);
    text += "\nuser=" + escaped(origin.user);
    for (const RecordZone& zone : record.zones) {
        text += "\nzone=" + std::to_string(kFirstZoneLabel + zone.zone) + " " + zone.contentId;
        if (!zone.name.empty()) {
            text += " " + escaped(cp1251::toUtf8(zone.name));
        }
    }
    text += "\nend\n";
    return text;
}

// Lines between the first and "end" may come in any order. A repeated origin key keeps its last
// value, while zones add up in file order.
std::optional<RecordContent> parseRecordText(std::string_view text) {
    RecordContent record;
    bool first = true;
    bool ended = false;
    bool timed = false;
    bool directed = false;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            return std::nullopt;  // every line ends, "end" too: anything else was cut short
        }
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline + 1);
        // A value's own CR is written as an escape, so a raw one here belongs to the line end.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);  // a copy through a tool that changed the line ends
        }
        if (first) {
            if (line != kFirstLine) {
                return std::nullopt;
            }
            first = false;
            continue;
        }
        if (ended) {
            return std::nullopt;
        }
        if (line == "end") {
            ended = true;
            continue;
        }
        // Splits at the first '=', so "where=a=b" gives the value "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "zone") {
            std::optional<RecordZone> zone = parseZone(value);
            if (!zone) {
                return std::nullopt;
            }
            record.zones.push_back(std::move(*zone));
        } else if (key == "time") {
            const std::optional<std::int64_t> time = parseUtc(value);
            if (!time) {
                return std::nullopt;
            }
            record.origin.timeUtc = *time;
            timed = true;
        } else if (key == "direction") {
            if (value != "read from" && value != "written to") {
                return std::nullopt;
            }
            record.origin.direction =
                value == "read from" ? Direction::ReadFrom : Direction::WrittenTo;
            directed = true;
        } else {
            // Unknown keys are unescaped as well, so a bad escape in one still refuses the record.
            std::optional<std::string> plain = unescaped(value);
            if (!plain) {
                return std::nullopt;
            }
            if (key == "operation") {
                record.origin.operation = std::move(*plain);
            } else if (key == "where") {
                record.origin.where = std::move(*plain);
            } else if (key == "program") {
                record.origin.program = std::move(*plain);
            } else if (key == "pc") {
                record.origin.pc = std::move(*plain);
            } else if (key == "user") {
                record.origin.user = std::move(*plain);
            }
            // Other keys come from a later version of the program: kept in the file, not here.
        }
    }
    // Origin has defaults for time and direction, so only these flags tell a missing line from a
    // real value. Other missing fields stay empty, and a record without zones is accepted.
    if (!ended || !timed || !directed) {
        return std::nullopt;
    }
    return record;
}

}  // namespace zmu::archive
