// SPDX-License-Identifier: GPL-3.0-or-later
// The program archive's commands, each with the words after its name and the archive io names.
#pragma once

#include "archive/program_archive.h"
#include "tools/zmutool/commands.h"

namespace zmu::tool {

int runArchiveImport(const Args& args, Io io, archive::ProgramArchive& archive);

}  // namespace zmu::tool
