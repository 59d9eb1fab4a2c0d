// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/error_line.h"

namespace zmu {

// Builds and recognises the parser's error lines through one shared prefix, so whatever
// errorLineFor returns, isErrorLine accepts.
std::string errorLineFor(std::string_view lineText) {
    std::string line(kErrorLinePrefix);
    line.append(lineText);
    return line;
}

bool isErrorLine(std::string_view line) {
    return line.starts_with(kErrorLinePrefix);
}

}  // namespace zmu
