// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/archive_help.h"

namespace zmu::tool {

namespace {

// Holds the one help text of the archive commands and hands it out as a view of a literal, which
// stays valid for the whole run. runArchive prints it as it is, so the text carries its own final
// line break. The commands listed here have to match the table in runArchive, and the exit
// statuses what its handlers return.
constexpr std::string_view kArchiveHelp =
    R"(Usage: zmutool [--archive DIR] archive COMMAND [ARGUMENTS]

The workshop's program archive: every zone that put, new, the device commands
and the window read or wrote, kept in a plain folder that several PCs may share.
The folder is --archive DIR, else the environment variable ZMU_ARCHIVE, else
"ZMU archive" in the documents folder.

Commands:
  log [--zone ZONE] [--name TEXT] [--since DATE]
                           every zone of every record, newest first
  show ID [--all-frames]   a version's program text, as a zone read shows it
  search TEXT              versions whose name or program text holds TEXT
                           (any case), newest first, one per content and zone
  diff ID1 ID2             a unified diff of two versions' program texts
  export ID [-o FILE]      a version's program text as a text file (FILE "-":
                           standard output; without -o, LABEL_NAME.txt here)
  import [--zone ZONE] FILE...
                           old image files (*.zmu) and program text files enter
                           the archive with their files' times; a text file's
                           zone is --zone, else the label its name starts with
                           (105_VAL.TXT); importing a file again adds nothing

log and search print one line per version, separated by tabs: its ID, the time
(UTC), "read from" or "written to", the zone's label, its name, the PC and
where (the cassette, or the file's path). ID is what show, diff and export take.
DATE is YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS, in UTC.

Exit status: 0 success, 1 the versions differ (diff) or a text file does not
parse (import), 2 a usage error, an unknown ID or a file or folder that cannot
be read or written.
)";

}  // namespace

// The parameter has no name because the command makes no difference: "archive", "archive log" and
// an unknown word all get the same text, so no lookup can fail.
std::string_view archiveCommandHelp(std::string_view) {
    return kArchiveHelp;
}

}  // namespace zmu::tool
