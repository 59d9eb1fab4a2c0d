// The lines that commands append to the text area, as Windows-1251 bytes. The window and zmutool
// print the same texts.
#pragma once

#include <string_view>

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

}  // namespace zmu
