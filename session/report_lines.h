// SPDX-License-Identifier: GPL-3.0-or-later
// The lines that commands append to the text area, as Windows-1251 bytes. The window and zmutool
// print the same texts.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zmu {

// "% О. К." with the Cyrillic capitals O and K.
inline constexpr std::string_view kOkLine = "% \xCE. \xCA.";
inline constexpr std::string_view kSaveNotPossibleLine = "%SAVE is not possible!!!";
// Appended when loaded text does not parse: "%¦L¦LT- =+T+¦¦+¦=L !!!" (0xA6 is the broken bar).
inline constexpr std::string_view kLoadFailedLine =
    "\x25\xA6\x4C\xA6\x4C\x54\x2D\x20\x3D\x2B\x54\x2B\xA6\xA6\x2B\xA6\x3D\x4C\x20\x21\x21\x21";

inline constexpr std::string_view kSaveCassetteLine = "Save all ZMU to File";
inline constexpr std::string_view kRestoreCassetteLine = "Restoring ZMU from a file";
inline constexpr std::string_view kFormatCassetteLine = "Format ZMU";
inline constexpr std::string_view kCatalogDoneLine = "Katalog - OK";
// After a write read back: all as sent, or a line for each zone or the catalog that is not
// ("% Verify FAILED: zone 105: blocks 2; frames 131").
inline constexpr std::string_view kVerifiedLine = "% Verify - OK";
inline constexpr std::string_view kVerifyFailedPrefix = "% Verify FAILED: ";

namespace report_detail {

inline std::string_view trimmed(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

inline bool isReportHeading(std::string_view line) {
    return line == kSaveCassetteLine || line == kRestoreCassetteLine || line == kFormatCassetteLine;
}

}  // namespace report_detail

// Which lines a whole-cassette command appended to report itself (spaces around them aside): its
// heading, the zone numbers it counts under the heading, and "Katalog - OK". Such lines are no
// program text: a zone write of a text still holding one would fail to parse or store other frames.
inline std::vector<bool> commandReportLines(const std::vector<std::string>& cp1251Lines) {
    std::vector<bool> report(cp1251Lines.size(), false);
    bool countingZones = false;
    for (std::size_t i = 0; i < cp1251Lines.size(); ++i) {
        const std::string_view line = report_detail::trimmed(cp1251Lines[i]);
        const bool zoneNumber =
            !line.empty() && line.size() <= 2 &&
            std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (report_detail::isReportHeading(line)) {
            report[i] = true;
            countingZones = true;
        } else if (countingZones && zoneNumber) {
            report[i] = true;
        } else {
            report[i] = line == kCatalogDoneLine;
            countingZones = false;
        }
    }
    return report;
}

// The first of the lines that is a command's report line, or "" when none is.
inline std::string firstCommandReportLine(const std::vector<std::string>& cp1251Lines) {
    const std::vector<bool> report = commandReportLines(cp1251Lines);
    const auto found = std::find(report.begin(), report.end(), true);
    return found == report.end() ? std::string()
                                 : cp1251Lines[static_cast<std::size_t>(found - report.begin())];
}

}  // namespace zmu
