// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/zone_name_argument.h"

#include "codec/cp1251.h"
#include "layout/memory_map.h"
#include "storage/zone_name.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"

namespace zmu::tool {

// Settles the name a zone gets and words the messages about it. zoneName picks the source, checks
// the name as UTF-8 and only then converts it to Windows-1251. The other two functions take the
// converted bytes and turn them back into UTF-8 for display.
std::string shownName(std::string_view cp1251Name) {
    return tool::quoted(cp1251::toUtf8(escapeControlCharacters(cp1251Name)));
}

// Windows-1251 has one byte per character, so size() counts characters and the cut cannot split
// one. A name of 31 bytes is warned about, one of 30 is not.
void warnAboutName(const std::string& name, Io io) {
    if (name.size() > kCatalogNameBytes) {
        reportWarning(io, "",
                      "the name " + shownName(name) + " is longer than 30 bytes; " +
                          "the catalog keeps " + shownName(name.substr(0, kCatalogNameBytes)));
    }
}

std::optional<std::string> zoneName(const ParsedArguments& parsed, const std::string& textPath,
                                    Io io) {
    const std::optional<std::string> givenName = parsed.value("--name");
    // An empty string is a success here, unlike nullopt, which means an error was already
    // reported.
    if (!givenName && isStandardStream(textPath)) {
        return std::string();  // text from standard input has no file name to give
    }
    // Checked before the conversion, which turns characters the code page lacks into 0x1A.
    const std::string utf8Name = givenName ? *givenName : zoneNameFromFileName(textPath);
    if (zoneNameProblem(utf8Name).empty()) {
        return givenName ? cp1251::fromUtf8(*givenName)
                         : zoneNameFromFileName(cp1251::fromUtf8(textPath));
    }
    const std::string what =
        givenName ? "the name given with --name" : "the name taken from " + tool::quoted(textPath);
    // Control characters are looked for first, so a name with both faults gets only this message.
    const std::string controls = controlCharactersIn(utf8Name);
    if (!controls.empty()) {
        reportError(io, kExitUsageOrFile, "",
                    what + " holds control characters (" + escapeControlCharacters(controls) +
                        "); a zone name is one line of printable characters");
    } else {
        reportError(io, kExitUsageOrFile, "",
                    what + " holds characters that Windows-1251 lacks (" +
                        charactersCp1251Lacks(utf8Name) + "); the cassette cannot store them");
    }
    return std::nullopt;
}

}  // namespace zmu::tool
