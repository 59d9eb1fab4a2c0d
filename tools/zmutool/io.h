// Where a command writes: its results to out, its error and warning lines to err.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace zmu::tool {

struct Io {
    std::ostream& out;
    std::ostream& err;
};

// Writes "zmutool: SUBJECT: message" (or "zmutool: message" without a subject) and returns code.
int reportError(Io io, int code, std::string_view subject, std::string_view message);
void reportWarning(Io io, std::string_view subject, std::string_view message);

// For a file name or a name in a message: names on the cassette are Windows-1251, the terminal
// wants UTF-8.
std::string quoted(std::string_view utf8);

}  // namespace zmu::tool
