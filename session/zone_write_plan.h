// SPDX-License-Identifier: GPL-3.0-or-later
// A zone write in three steps, the same for every surface: a plan made on the worker (the link
// checked, the names learnt, the text judged, the zone image assembled), the surface's questions on
// its own thread (warnings, then what the write destroys), a commit that writes and reads back the
// zone, the name asked on the surface's thread, and a second commit that writes the catalog with
// it. No step calls back into a surface.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codec/program_diagnostics.h"
#include "link/status.h"

namespace zmu {

// What writing the text into the zone would destroy, so that the operator is asked first. Names
// are UTF-8.
struct ZoneOverwrite {
    enum class Kind {
        None,  // nothing to ask: the zone holds no named program, the text is not empty
        ReplacesNamedProgram,  // the zone holds a program under a name
        ErasesZone,            // the text is empty: writing it leaves the zone empty
    };
    Kind kind = Kind::None;
    int zone = 0;
    std::string currentName;  // the zone's name now ("" for none)
};

// Whether program text may go into a zone, decided once for the window, `put` and `device write`:
// errors and a command's report lines refuse, warnings need the operator's yes (the window asks,
// zmutool wants --force).
struct ProgramVerdict {
    // The parser's marks ("%???? " lines), in order, as the text area gets them.
    std::vector<std::string> markLines;
    // A frame number that is not an integer: the parser's message (Windows-1251).
    std::optional<std::string> conversionError;
    bool parsed = false;
    // Every error and warning with its line and column, for FILE:LINE:COLUMN lines and the marks.
    std::vector<ProgramDiagnostic> diagnostics;
    // The warnings by kind; empty when there is nothing to ask.
    std::vector<WarningCount> warnings;
    // The first line that a whole-cassette command appended to report itself ("" for none).
    std::string reportLine;

    bool hasWarnings() const { return !warnings.empty(); }
};

// Judges the lines (Windows-1251, no line ends) without touching any device; the parsed frames go
// into parseBuffer (4096 words).
ProgramVerdict judgeProgramText(const std::vector<std::string>& lines,
                                std::span<std::uint16_t> parseBuffer);

// Where a zone write stopped, or how far it got.
enum class ZoneWriteStep {
    HoldsReportLines,  // refused before anything: the text holds a command's report lines
    LinkNotReady,      // the status request or the catalog read failed (status says why)
    NotParsed,         // the text does not parse (marks and "%SAVE is not possible!!!" appended)
    Planned,           // the zone image is ready; nothing written yet
    Declined,          // the surface did not confirm: nothing written
    ZoneNotWritten,    // the zone transfer failed: the zone may hold part of the program
    ZoneNotVerified,   // written, but the read-back failed or found it otherwise than sent
    ZoneWritten,       // the zone holds the program; its name is to be asked
};

// Made by CassetteController::planZoneWrite on the worker; the surface asks its questions from it.
struct ZoneWritePlan {
    ZoneWriteStep step = ZoneWriteStep::LinkNotReady;
    LinkStatus status = LinkStatus::Ok;  // why the plan stopped, for LinkNotReady
    int zone = 0;
    ProgramVerdict verdict;
    ZoneOverwrite overwrite;
    // The name the name box offers (UTF-8): the file chosen last, unless a zone read has since
    // replaced the text's program; else the zone's own name.
    std::string offeredName;
    // The 4096 bytes the commit writes (when step is Planned).
    std::vector<std::uint8_t> zoneImage;
    // What the controller knew of the cassette when it planned: a commit after anything else
    // changed it is refused.
    unsigned long cassetteGeneration = 0;

    bool ready() const { return step == ZoneWriteStep::Planned; }
    // The surface must have the warnings confirmed (window: a question; zmutool: --force).
    bool asksAboutWarnings() const { return ready() && verdict.hasWarnings(); }
    // The surface must have the overwrite confirmed (window: a question; zmutool: the command).
    bool asksAboutOverwrite() const {
        return ready() && overwrite.kind != ZoneOverwrite::Kind::None;
    }
};

// A name the operator typed for a written zone, judged: a problem means the name is asked again;
// otherwise name is what the zone list shows, and shortenedTo is what the catalog keeps when that
// is less (UTF-8).
struct ZoneNameChoice {
    std::string name;
    std::string problem;
    std::optional<std::string> shortenedTo;

    bool accepted() const { return problem.empty(); }
};

}  // namespace zmu
