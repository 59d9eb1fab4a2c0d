// SPDX-License-Identifier: GPL-3.0-or-later
// zmutool's commands. Each takes the words after its name and returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "tools/zmutool/io.h"

namespace zmu::tool {

using Args = std::vector<std::string>;

int runList(const Args& args, Io io);
int runExtract(const Args& args, Io io);
int runCheck(const Args& args, Io io);
int runPut(const Args& args, Io io);
int runNew(const Args& args, Io io);
int runDump(const Args& args, Io io);
// The adapter's commands: "device status", "device save IMAGE", ...
int runDevice(const Args& args, Io io);
// Exits as diff does: 0 the same, 1 different, 2 trouble.
int runDiff(const Args& args, Io io);
// The program archive's commands: "archive log", "archive show ID", ...
int runArchive(const Args& args, Io io);

// The whole program: args are the words after the program's name; the device commands reach
// adapter. Tests and main run it alike.
int runZmutool(const Args& args, Io io, const AdapterSeam& adapter);
// The same with no adapter: the device commands find none.
int runZmutool(const Args& args, Io io);

}  // namespace zmu::tool
