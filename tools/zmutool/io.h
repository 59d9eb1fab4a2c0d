// SPDX-License-Identifier: GPL-3.0-or-later
// Where a command writes: its results to out, its error and warning lines to err.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace zmu {
class HidBackend;
}

namespace zmu::tool {

// The adapter the device commands reach: the platform's, or the emulator (main decides), made
// when a device command first asks for it. nullptr, with problem saying why, when there can be
// none.
using AdapterSeam = std::function<HidBackend*(std::string& problem)>;

struct Io {
    std::ostream& out;
    std::ostream& err;
    std::istream* in = nullptr;            // standard input, for a file named "-"; none when null
    bool quiet = false;                    // -q: no warnings, no list of the files written
    const AdapterSeam* adapter = nullptr;  // for the device commands; none: no adapter
    // The archive folder the commands record the zones they see in (UTF-8); empty: none.
    std::string archiveFolder{};
    // Where the archive's local index is kept on this PC (UTF-8); empty: no index.
    std::string cacheFolder{};
};

// Writes "zmutool: SUBJECT: message" (or "zmutool: message" without a subject) and returns code.
// Control characters in either (a file name may hold any) are shown escaped, as names are.
int reportError(Io io, int code, std::string_view subject, std::string_view message);
// The same for a warning; nothing under -q.
void reportWarning(Io io, std::string_view subject, std::string_view message);

// For a file name or a name in a message: names on the cassette are Windows-1251, the terminal
// wants UTF-8.
std::string quoted(std::string_view utf8);

// A file path or other UTF-8 text as a message shows it: control characters escaped.
std::string shown(std::string_view utf8);

// What "-" names in place of a file: standard input or output.
inline constexpr std::string_view kStandardStream = "-";

}  // namespace zmu::tool
