// SPDX-License-Identifier: GPL-3.0-or-later
// The name a command gives a zone: --name, or the program file's name, with the rules and messages
// that put and device write share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/zmutool/arguments.h"
#include "tools/zmutool/io.h"

namespace zmu::tool {

// A Windows-1251 name quoted for a message, its control characters escaped.
std::string shownName(std::string_view cp1251Name);

// The warning that the catalog keeps only the first 30 bytes of a longer name.
void warnAboutName(const std::string& name, Io io);

// The zone's name in Windows-1251: --name, or the program file's name less its folder and
// extension. nullopt after an error line when the cassette could not keep it (the name rule the
// window follows too): control characters, or characters Windows-1251 lacks.
std::optional<std::string> zoneName(const ParsedArguments& parsed, const std::string& textPath,
                                    Io io);

}  // namespace zmu::tool
