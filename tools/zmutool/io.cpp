// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/io.h"

#include "storage/zone_name.h"

namespace zmu::tool {

namespace {
// Subject and message are escaped, so a line end inside a file name cannot split the message in
// two; prefix is the program's own text and goes in as it is.
void writeLine(std::ostream& stream, std::string_view prefix, std::string_view subject,
               std::string_view message) {
    std::string line = "zmutool: " + std::string(prefix);
    if (!subject.empty()) {
        line += shown(subject) + ": ";
    }
    line += shown(message) + '\n';
    stream << line;
}
}  // namespace

// Ignores quiet, unlike reportWarning, and hands code back so that a caller can return the call
// itself.
int reportError(Io io, int code, std::string_view subject, std::string_view message) {
    writeLine(io.err, "", subject, message);
    return code;
}

void reportWarning(Io io, std::string_view subject, std::string_view message) {
    if (!io.quiet) {
        writeLine(io.err, "warning: ", subject, message);
    }
}

std::string quoted(std::string_view utf8) {
    return "'" + shown(utf8) + "'";
}

std::string shown(std::string_view utf8) {
    return escapeControlCharactersInUtf8(utf8);
}

}  // namespace zmu::tool
