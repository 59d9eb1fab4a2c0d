// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/help.h"

#include "tools/zmutool/archive_help.h"
#include "tools/zmutool/device_help.h"
#include "tools/zmutool/exit_codes.h"
#include "zmu_version.h"

namespace zmu::tool {

namespace {

// A raw string: \xHH stays as typed, and the text must not contain a closing parenthesis directly
// followed by a double quote, which would end it early. It starts right after the opening
// parenthesis so that no blank line is printed first, and its last line end is part of the text.
// The same holds for the help texts below.
constexpr std::string_view kProgramHelp =
    R"(Usage: zmutool [-q] COMMAND [ARGUMENTS]
       zmutool -h | --help | -V | --version

Cassette image files (*.zmu) and NC-31 program text on the command line.
Zones are named by their label in the zone list: 101 (the first zone) to 180.

Commands:
  list IMAGE               one line per zone: label, name and state
  extract IMAGE ZONE       the zone's program text, as a zone read shows it
  check FILE               parse a program text file: its error lines, and why
  put IMAGE ZONE FILE      write a program text file into a zone and name it
  new IMAGE                a new image of a freshly formatted cassette
  dump IMAGE DIR           every zone that is not empty as a text file in DIR
  diff IMAGE1 IMAGE2       the zones and names that differ, then each changed
                           zone's program text as a unified diff
  device COMMAND           the window's commands on the cassette in the adapter
                           (see 'zmutool device --help')
  archive COMMAND          the program archive: log, show, search, diff, export
                           and import (see 'zmutool archive --help')

A file named "-" is standard input where a file is read and standard output
where one is written. Every command takes -h (--help), -V (--version) and
-q (--quiet: no warnings, no list of the files written; errors always show).
Control characters in names and paths are shown as \xHH.

put, new and the device commands record every zone they read or write in the
workshop's program archive: --archive DIR before the command names its folder
(the environment variable ZMU_ARCHIVE does too; empty: none), --no-archive
records nothing; by default it is "ZMU archive" in the documents folder. A
record that cannot be made is a warning ("archive not updated: ...") and
changes no exit status.

Run 'zmutool COMMAND --help' for a command's arguments and options.
Exit status: 0 success, 1 the data are at fault (text that does not parse, a
checksum mismatch), 2 a usage error or a file that cannot be read or written;
the device commands add 3 to 7 for the adapter (see 'zmutool device --help').
)";

// The partial backup described here is the case that readImageZones accepts with a warning, while
// readImageFile turns away a file that gives no complete image. Labels 101 to 180 stand for the
// zone indexes 0 to 79.
constexpr std::string_view kListHelp =
    R"(Usage: zmutool list IMAGE

Prints one line per zone, 101 to 180: the label, the name from the image's
catalog (UTF-8, a control character shown as \xHH) and the zone's state,
separated by tabs. The state is
"empty" (all 1000 frames empty), "ok" (the checksum word matches the frames)
or "checksum mismatch". Exits 1 when any zone has a checksum mismatch.
A partial backup (IMAGE.partial, the zones a save that stopped had read, with
no catalog) is listed as far as it goes, without names, after a warning that
names the zones it lacks; the exit status is then 1. extract and dump read it
the same way.
)";

// What is said of -o matches writeOutputFile: a regular file is replaced by a rename, a FIFO or a
// character device is written into, and "-" goes to standard output. A change there needs a change
// here, and in the text for new.
constexpr std::string_view kExtractHelp =
    R"(Usage: zmutool extract IMAGE ZONE [--all-frames] [-o FILE]

Writes the zone's program text exactly as the window's text area holds it
after reading the zone: Windows-1251 bytes, CR LF after every line.

Options:
  --all-frames   one line per frame, empty frames included (the "ALL kadr" view)
  -o FILE        write to FILE instead of standard output: a regular file is
                 replaced whole, a FIFO or a terminal is written to;
                 "-" is standard output
IMAGE may be "-", standard input.
)";

// Two kinds of failure are kept apart by exit status. Size and forbidden bytes are refused when
// the file is read, as readProgramFile does, before there is anything to parse. Text that was read
// but does not parse corresponds to a ProgramCheck whose parsed is false, with conversionError set
// for the frame number that is not an integer. The size limit must agree with
// kMaxProgramTextBytes.
constexpr std::string_view kCheckHelp =
    R"(Usage: zmutool check FILE|-

Parses the program text file as loading it in the window does and prints the
error lines the window would append (UTF-8). On standard error it says why and
where, one line for each error and warning, as compilers do:

  FILE:LINE:COLUMN: error: reason
  FILE:LINE:COLUMN: warning: reason

LINE and COLUMN count from 1, COLUMN in bytes of the line as the file holds it.
Warnings are lines that parse, but surely not as meant: "X 2000" (X gets 0),
"N 10" (the frame number is lost), a "%" in a comment (the line is skipped),
a UTF-8 comment or byte-order mark, a space before the opening bracket of a
comment (an empty frame), words run together ("T1S800" is one frame), words
after the closing bracket of a comment, a frame number already passed, a "*"
or a flag standing apart, digits without a letter, a value past the 24-bit
field, the note of a zone read whose sentence view is not exact. They leave
the exit status alone; 'put' refuses them without --force.

Exits 0 when the text parses and 1 when it does not, also for a frame number
that is not an integer. A file larger than 1 MiB, or one holding a zero byte or
a control character such as ESC (line ends, tabs and form feeds are fine), is
not program text and is refused (exit 2). "-" reads the text from standard
input; its lines are then named <stdin>. A long quote is cut after 40 bytes.
With -q only errors are written.
)";

// The promise that the image is never left half written depends on replacing the file by renaming
// a complete new one over it, as replaceFile does; writing into the old file in place would make
// this text untrue.
constexpr std::string_view kPutHelp =
    R"(Usage: zmutool put IMAGE ZONE FILE|- [--name NAME] [-f|--force]

Writes the program text of FILE into the zone as the window's zone write does:
the frames, their checksum and the zone's fixed words; the zone's other words
keep their values. Then names the zone in the catalog and rewrites the listing.
When the text does not parse, prints its error lines, exits 1 and leaves the
image as it was. Errors and warnings are told on standard error as 'zmutool
check' tells them; text with warnings (it parses, but surely not as meant) is
refused the same way unless --force is given. The image is replaced whole,
never left half written. FILE must be program text (see 'zmutool check
--help'); "-" reads it from standard input. Without --name a named zone keeps
its name; an empty one is named after FILE, or from standard input gets its
label and the date, as the window names it. An image file that holds
anything after its data and listing (a second image, notes) is left as it is,
since rewriting it would lose that.

Options:
  --name NAME    the zone's name (UTF-8; the catalog keeps its first 30 bytes
                 in Windows-1251), one line without control characters
                 and only characters Windows-1251 has (U+0098 is none),
                 as the window takes.
                 Without it an empty zone takes FILE's name less its folder
                 and its last 4 characters (VAL12.TXT gives VAL12).
  -f, --force    write text that has warnings, and rewrite an image that holds
                 more after its listing, dropping what follows it
)";

// The line on FIFOs and terminals describes the branch of writeOutputFile that writes into an
// existing entry instead of renaming a new file over it.
constexpr std::string_view kNewHelp =
    R"(Usage: zmutool new IMAGE|- [-f|--force]

Writes a new image file as saving a freshly formatted cassette gives it:
80 empty zones, an empty catalog and the listing. "-" writes it to standard
output.

Options:
  -f, --force    replace IMAGE if it exists (otherwise it is left alone); a
                 FIFO or a terminal is written to, never replaced
)";

// The refusals listed here are those of writePlainFileInFolder, which looks at the entry itself.
// writeOutputFile would follow a symbolic link, and the promise that nothing is written outside
// DIR would no longer hold.
constexpr std::string_view kDumpHelp =
    R"(Usage: zmutool dump IMAGE DIR

Writes every zone that is not empty as a program text file in DIR (created
when missing), named after its label and its name, such as 105_VAL12.txt;
characters that do not belong in a file name become '_'. Plain files of the
same name are replaced; a symbolic link, a FIFO or a device of that name is
left as it is and the dump stops there (exit 2), so nothing is written outside
DIR. The path of each file written is printed (not with -q). IMAGE may be "-",
standard input. Exits 1 when a zone has a checksum mismatch (it is written all
the same).
)";

// Status 1 means only that the images differ here, whereas elsewhere it means that the data are at
// fault; a script that compares images relies on telling 1 from 2.
constexpr std::string_view kDiffHelp =
    R"(Usage: zmutool diff IMAGE1 IMAGE2

Compares two cassette images zone by zone. Prints one line for each zone that
differs: its label, the name before and after when the name changed, and what
happened to the program ("program changed from frame N", N being the number
the program text shows after "N", from 0; "zone emptied", "zone filled",
"checksum or other words changed"); a line "catalog: ..." when
only the catalog's other bytes differ. Then, for each zone whose program
differs, a unified diff of the two program texts as a zone read shows them,
headed IMAGE1:ZONE and IMAGE2:ZONE.

Exit status, as diff's: 0 the images are the same, 1 they differ, 2 an image
could not be read or a usage error.
)";

}  // namespace

// The view points at a constant that lives as long as the program, so callers may keep it. The
// text is printed as it stands, with no wrapping, so its lines must be broken by hand.
std::string_view programHelp() {
    return kProgramHelp;
}

// The license notice follows the version on its own line. runZmutool prints the result without
// adding a line end, so whatever ends the notice ends the output.
std::string versionLine() {
    return "zmutool " + std::string(kVersion) + '\n' + std::string(kLicenseNotice);
}

std::string_view commandHelp(std::string_view command) {
    // A prefix test, not an exact match, and the whole string is handed on: "device" and a longer
    // name such as "device read" both reach deviceCommandHelp, which picks the text. The archive
    // commands below work the same way.
    if (command.starts_with("device")) {
        return deviceCommandHelp(command);
    }
    if (command.starts_with("archive")) {
        return archiveCommandHelp(command);
    }
    // From here on names must match exactly, case included. A command added to the table in
    // runZmutool needs its own branch here, or its help comes back empty.
    if (command == "list") {
        return kListHelp;
    }
    if (command == "extract") {
        return kExtractHelp;
    }
    if (command == "check") {
        return kCheckHelp;
    }
    if (command == "put") {
        return kPutHelp;
    }
    if (command == "new") {
        return kNewHelp;
    }
    if (command == "dump") {
        return kDumpHelp;
    }
    if (command == "diff") {
        return kDiffHelp;
    }
    // An empty view marks an unknown name; callers can test for it, since each text in this file
    // has content.
    return {};
}

// Only message is escaped. The command goes in twice as it is, so pass a name the program itself
// chose, not raw input. The line is written under -q too, because it is an error.
int usageError(Io io, std::string_view command, std::string_view message) {
    // Addition binds tighter than <<, so the stream receives one finished string. For "list" and
    // "no image given" it reads: zmutool list: no image given (see 'zmutool list --help').
    io.err << "zmutool " + std::string(command) + ": " + shown(message) + " (see 'zmutool " +
                  std::string(command) + " --help')\n";
    // Returned so that a command can report the mistake and leave in one return statement.
    return kExitUsageOrFile;
}

}  // namespace zmu::tool
