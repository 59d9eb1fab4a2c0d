// The lines that commands append to the text area, as Windows-1251 bytes. The window and zmutool
// print the same texts.
#pragma once

#include <algorithm>
#include <array>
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

// A line that a whole-cassette command appends to report itself (spaces around it aside). Such a
// line is no program text: a zone write of a text still holding one would fail to parse.
inline bool isCommandReportLine(std::string_view cp1251Line) {
    const auto first = cp1251Line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return false;
    }
    const auto last = cp1251Line.find_last_not_of(" \t\r");
    const std::string_view line = cp1251Line.substr(first, last - first + 1);
    constexpr std::array<std::string_view, 4> kReports = {kSaveCassetteLine, kRestoreCassetteLine,
                                                          kFormatCassetteLine, kCatalogDoneLine};
    return std::find(kReports.begin(), kReports.end(), line) != kReports.end();
}

// The first of the lines that is a command's report line, or "" when none is.
inline std::string firstCommandReportLine(const std::vector<std::string>& cp1251Lines) {
    const auto found =
        std::find_if(cp1251Lines.begin(), cp1251Lines.end(),
                     [](const std::string& line) { return isCommandReportLine(line); });
    return found == cp1251Lines.end() ? std::string() : *found;
}

}  // namespace zmu
