// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/device_help.h"

#include <map>

namespace zmu::tool {

namespace {

// Keeps the help texts of the device commands as raw string constants and finds one by the
// command's full name. The texts are string literals, so the views handed out stay valid for the
// whole run and nobody has to own or copy them. Each begins directly after the opening
// parenthesis, so no blank line is printed first, and ends with its own newline. They state option
// names, defaults and exit statuses that other code carries out, so a change of behaviour there
// needs the matching change here.
constexpr std::string_view kDeviceHelp =
    R"(Usage: zmutool device COMMAND [ARGUMENTS] [-q]

The window's commands on the cassette in the USB adapter (0483:5711), through
the same code as the window's.

Commands:
  status                   whether the adapter is there and a cassette in it
  list [--states]          the catalog's names; with --states, each zone's state
  read ZONE [-o FILE]      the zone's program text, as the window's zone read
  write ZONE FILE          write a program text file into the zone and name it
  save IMAGE               the whole cassette into an image file
  restore IMAGE --yes      the whole cassette from an image file
  format --yes             empty every zone and the catalog
  diff IMAGE               what differs between the cassette and an image file
  selftest [--write-test ZONE]
                           test the adapter and the cassette; a report to send

write, restore and format read back what they wrote and fail (exit 5) when it
reads back otherwise; --no-verify skips the read-back.

Every device command takes --link-log FILE: the reports exchanged with the
adapter, with their times and the reasons of failures, are written to FILE
when the command ends (FILE is replaced only once the log is complete). When
the link fails, the system's reason follows the error line.

One program at a time has the adapter: while the window (zmu) or another
zmutool has it, a device command is refused with who holds it (exit 7).
Progress is drawn on standard error when it is a terminal; -q (--quiet) draws
none.

Exit status:
  0  done
  1  the data are at fault (text that does not parse, a checksum mismatch)
  2  a usage error or a file that cannot be read or written
  3  no adapter found (or the HID library is missing)
  4  no cassette in the adapter (the adapter's status 240)
  5  the cassette did not take a block: a write error (status 244)
  6  the link to the adapter failed or was lost (status 255 or 95)
  7  the adapter is in use by another program

For demonstrations, ZMU_EMULATED_ADAPTER=demo or =IMAGE puts an emulated
adapter in the real one's place (see zmutool(1)); an IMAGE is locked while a
command uses it, as the window locks an image it has open.
)";

// The numbers are kExitOk, kExitNoAdapter, kExitNoCassette and kExitAdapterInUse from
// exit_codes.h, written out by hand: a changed constant does not change the text.
constexpr std::string_view kStatusHelp =
    R"(Usage: zmutool device status

Prints "adapter: found" or "adapter: not found" and, with the adapter,
"cassette: ready" or "cassette: none". Exits 0 when the cassette is ready,
3 without an adapter, 4 without a cassette, 7 when another program has the
adapter.
)";

// The raw literal is what lets \xHH stand as typed; in an ordinary literal it would be read as a
// hexadecimal escape. The zones are given by label here, while the code counts from 0: zone 4 has
// the label 105, so 101 to 180 are zones 0 to 79.
constexpr std::string_view kListHelp =
    R"(Usage: zmutool device list [--states] [-q]

Reads the catalog and prints one line per zone, 101 to 180: the label and the
name (UTF-8, a control character shown as \xHH), separated by a tab.

Options:
  --states       read every zone too and add its state as a third field:
                 "empty", "ok" or "checksum mismatch" (exit 1 for a mismatch)
)";

// Quotes and parentheses may be used freely in these texts except as a closing parenthesis
// followed at once by a double quote, which ends the literal. The "-" in its parentheses below is
// fine because the quote comes first.
constexpr std::string_view kReadHelp =
    R"(Usage: zmutool device read ZONE [--all-frames] [-o FILE] [-q]

Reads the zone and writes its program text exactly as the window's text area
holds it after a zone read: Windows-1251 bytes, CR LF after every line.

Options:
  --all-frames   one line per frame, empty frames included (the "ALL kadr" view)
  -o FILE        write to FILE instead of standard output ("-" for it)
)";

// The default name is cut by length, not at the dot: VAL12.txt gives VAL12, but notes.c would give
// not. --no-verify is left to the general device text, since cassetteWriteOptions adds it to
// write, restore and format alike.
constexpr std::string_view kWriteHelp =
    R"(Usage: zmutool device write ZONE FILE [--name NAME] [-q]

Writes the program text of FILE into the zone as the window's zone write does,
then the catalog with the zone's name. The text is parsed first, with the same
error lines, warnings and refusals as 'zmutool put': text that does not parse
leaves the cassette as it was (exit 1). FILE must be program text.

Options:
  --name NAME    the zone's name (as for put); without it FILE's name less
                 its folder and its last 4 characters
)";

// Tells the user which file to look at after a failure: for tape.img the zones read so far are in
// tape.img.partial, and tape.img itself still holds what it held before.
constexpr std::string_view kSaveHelp =
    R"(Usage: zmutool device save IMAGE [-q]

Reads every zone and the catalog into the image file IMAGE, as the window's
"Save all ZMU to File". IMAGE is replaced only once all of it was read and
written; when the link fails midway it is left as it was, and the zones read
so far are kept beside it in IMAGE.partial.
)";

// The sentence on --yes describes overwriteAllowed, which also decides what counts as consent at
// the terminal; the two have to agree.
constexpr std::string_view kRestoreHelp =
    R"(Usage: zmutool device restore IMAGE --yes [-q]

Writes every zone and the catalog from the image file IMAGE to the cassette,
as the window's restore; what the cassette held is lost. Without --yes it asks
when standard input is a terminal and is refused otherwise. What the window
would warn of (a checksum mismatch, a file that does not look like an image)
is printed as a warning.
)";

// Shares its confirmation rule with restore through overwriteAllowed, so the wording about --yes
// is the same in both texts and should be changed in both.
constexpr std::string_view kFormatHelp =
    R"(Usage: zmutool device format --yes [-q]

Writes the empty zone into every zone and empties the catalog, as the window's
format. Without --yes it asks when standard input is a terminal and is refused
otherwise.
)";

// Status 1 means "different" here, as reportCassetteDiff returns it, although the same number is
// kExitDataFault elsewhere. The adapter's statuses start at 3, so a script can tell a difference
// from a cassette that was not read.
constexpr std::string_view kDiffHelp =
    R"(Usage: zmutool device diff IMAGE [-q]

Reads the whole cassette, as a save does but without writing a file, and
compares it with the image file as 'zmutool diff IMAGE CASSETTE' would: one
line for each zone that differs, then a unified diff of each changed program.
Exit status 0 when they are the same, 1 when they differ, 2 when the image
cannot be read, and the adapter's exit statuses (3 to 7) when the cassette
cannot be read.
)";

// Unlike the other commands, the self-test folds "could not run" into status 1, so a script learns
// from the status only that the test did not pass; the report says why.
constexpr std::string_view kSelftestHelp =
    R"(Usage: zmutool device selftest [--write-test ZONE] [--link-log FILE] [-q]

Tests the adapter and the cassette without writing anything: reads the status,
the catalog twice and every zone twice and compares the two reads, checks every
zone's checksum, and prints a report: for each kind of exchange the count, the
reports exchanged, the busy polls and the shortest, median and longest time,
the whole test's time, and what it found (reads that differ, a checksum
mismatch, a status byte the adapter should not give, a failed exchange with
the system's reason). A read that fails on the link is made once more.

--write-test ZONE also writes a test pattern into the zone, which must be
empty (no program, no name), reads it back, and puts the zone back as it was,
read back too.

Send the report, and the log that --link-log FILE writes, when the adapter
misbehaves.

Exit status 0 when the test passed, 1 when it found something or could not
run, 2 for a usage error.
)";

}  // namespace

// The match is exact, on the words joined by one space: "device save" is found, "save" alone is
// not. An empty view is the answer for an unknown name, so no real text may be empty.
std::string_view deviceCommandHelp(std::string_view command) {
    // Built once, on the first call, and constant afterwards. Keys and values are views of
    // literals, so the map owns no text. A new command needs its entry here, or its help comes
    // back empty.
    static const std::map<std::string_view, std::string_view> texts{
        {"device", kDeviceHelp},          {"device status", kStatusHelp},
        {"device list", kListHelp},       {"device read", kReadHelp},
        {"device write", kWriteHelp},     {"device save", kSaveHelp},
        {"device restore", kRestoreHelp}, {"device format", kFormatHelp},
        {"device diff", kDiffHelp},       {"device selftest", kSelftestHelp},
    };
    // find is used because the map is const and an unknown name must not add an entry; the
    // iterator is read only after the check against end().
    const auto found = texts.find(command);
    return found == texts.end() ? std::string_view() : found->second;
}

}  // namespace zmu::tool
