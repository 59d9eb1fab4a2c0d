// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/terminal.h"

#ifdef _WIN32
#include <io.h>
// Both names take a descriptor number and return nonzero for a terminal.
#define ZMU_ISATTY _isatty
#else
#include <unistd.h>
#define ZMU_ISATTY ::isatty
#endif

namespace zmu::tool {

bool standardInputIsTerminal() {
    // Descriptor 0 is standard input, and 2 below is standard error.
    return ZMU_ISATTY(0) != 0;
}

bool standardErrorIsTerminal() {
    return ZMU_ISATTY(2) != 0;
}

}  // namespace zmu::tool
