#include "tools/zmutool/io.h"

namespace zmu::tool {

namespace {
void writeLine(std::ostream& stream, std::string_view prefix, std::string_view subject,
               std::string_view message) {
    stream << "zmutool: " << prefix;
    if (!subject.empty()) {
        stream << subject << ": ";
    }
    stream << message << '\n';
}
}  // namespace

int reportError(Io io, int code, std::string_view subject, std::string_view message) {
    writeLine(io.err, "", subject, message);
    return code;
}

void reportWarning(Io io, std::string_view subject, std::string_view message) {
    writeLine(io.err, "warning: ", subject, message);
}

std::string quoted(std::string_view utf8) {
    return "'" + std::string(utf8) + "'";
}

}  // namespace zmu::tool
