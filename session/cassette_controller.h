// SPDX-License-Identifier: GPL-3.0-or-later
// The cassette as the operator works with it: the session, what is known about the cassette (the
// zone names, and whether they are known), the zone the commands work on, the text file chosen
// last, and the rules of the commands. A window asks its dialogs, calls one of these commands
// (those that move blocks on a worker thread) and shows the result; it keeps no cassette state.
//
// One command at a time: a command started while another runs throws CommandOverlap. The state is
// changed only by the commands; read it between commands.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/adapter_self_test.h"
#include "session/archive_recorder.h"
#include "session/cassette_session.h"
#include "session/image_review.h"
#include "session/zone_write_plan.h"
#include "storage/zone_state.h"

namespace zmu {

class AdapterLockingBackend;

// A command was started while another was running: a fault of the caller, not of the cassette.
class CommandOverlap : public std::logic_error {
  public:
    CommandOverlap() : std::logic_error("Another cassette command is still running.") {}
};

// The names are not known, and the catalog could not be read to learn them: status says why.
struct NamesUnknown {
    LinkStatus status = LinkStatus::Ok;
};

// A zone write's commit: how far it got, the failure that stopped it (in the zone, ZoneNotWritten;
// in its read-back, ZoneNotVerified) and, when the zone was read back, what it holds otherwise
// than was sent.
struct ZoneWriteResult {
    ZoneWriteStep step = ZoneWriteStep::ZoneNotWritten;
    LinkStatus status = LinkStatus::Ok;
    std::optional<ZoneVerify> verify;
};

// How far opening the adapter got: the HID library bound, the adapter found and opened, and the
// answer to the status request once it was.
struct AdapterOpen {
    bool libraryLoaded = false;
    bool adapterFound = false;
    LinkStatus status = LinkStatus::NoDevice;

    bool cassetteReady() const { return adapterFound && status == LinkStatus::Ok; }
};

// What each zone holds, as last read or written whole.
using ZoneStates = std::array<ZoneState, kZoneCount>;
ZoneStates zoneStatesOf(const CassetteImage& image);
// Every zone of the image with its name in the image's catalog, as the archive records them.
std::vector<archive::ZoneSnapshot> zoneSnapshotsOf(const CassetteImage& image);

// An image file compared with the cassette read whole.
struct ImageCompare {
    ImageRead read;                          // the image file, read first
    std::optional<CassetteCompare> compare;  // when the file was an image
};

// A restore's image and what looks wrong about it, for the question the operator confirms.
struct RestorePlan {
    ImageRead read;
    ImageReview review;
};

// A zone write's plan was committed after another command changed what it was planned on, or a
// name was committed for a zone no write is waiting on: a fault of the caller.
class StalePlan : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class CassetteController {
  public:
    // When hid is an AdapterLockingBackend, the adapter lock is held only while the adapter is in
    // use: each tick and each command that reaches the adapter takes it for as long as it runs.
    CassetteController(HidBackend& hid, LinkClock& clock);

    CassetteSession& session() { return session_; }

    // --- State --------------------------------------------------------------------------------
    // The names as last read from or written to the cassette (Windows-1251); "?" for each zone
    // while they are not known, and for a zone whose name a failed catalog write left unknown.
    const ZoneNames& names() const { return names_; }
    bool namesKnown() const { return namesKnown_; }
    int currentZone() const { return currentZone_; }
    // The zone the zone commands work on from now on (0..79).
    void selectZone(int zone);
    // The text file chosen last (a program file loaded or an image restored); a zone write offers
    // its name and forgets it.
    const std::string& chosenFile() const { return chosenFile_; }
    // The text now holds a program the archive kept under name (Windows-1251): a zone write offers
    // that name, as it would a chosen file's, until the text comes from elsewhere.
    void takeArchivedProgram(const std::string& name);
    // What each zone holds, when the whole cassette was read or written since it was inserted
    // (kept up to date by the zone writes); nullopt when not known.
    const std::optional<ZoneStates>& zoneStates() const { return zoneStates_; }
    // The zones as an image file holds them, for a cassette that is that file.
    void takeZoneStatesFrom(const CassetteImage& image) { zoneStates_ = zoneStatesOf(image); }

    // --- Settings -----------------------------------------------------------------------------
    // A zone write reads the zone back and compares it (ReadBack::Verify unless changed).
    void setZoneWriteReadBack(ReadBack readBack) { zoneWriteReadBack_ = readBack; }
    // A restore and a format read the whole cassette back (ReadBack::No unless changed).
    void setWholeCassetteReadBack(ReadBack readBack) { wholeCassetteReadBack_ = readBack; }
    ReadBack wholeCassetteReadBack() const { return wholeCassetteReadBack_; }

    // --- The archive ----------------------------------------------------------------------------
    // Every command that reads or writes zones hands them to recorder afterwards (nullptr: none
    // is recorded); where names the cassette in the records: "cassette", or the image file's path
    // (UTF-8). A recording that fails adds one warning line, "archive not updated: REASON", to the
    // command's report and changes nothing else.
    void setArchiveRecorder(ArchiveRecorder* recorder, std::string where = "cassette");
    // Records the zones of an image file that the program opened or made as its cassette without
    // a command of this controller (operation "open", "new"), as read from or written to path.
    void recordImageFile(const CassetteImage& image, const std::string& path,
                         const std::string& operation, archive::Direction direction,
                         CommandReporter& reporter);

    // --- Rules --------------------------------------------------------------------------------
    // The name a zone write offers for a zone (UTF-8): the chosen file's name, else the zone's
    // own; "" when the cassette could not keep it.
    std::string offeredZoneName(int zone) const;
    // What writing these lines into a zone would destroy. The names must be known.
    ZoneOverwrite zoneOverwrite(int zone, const std::vector<std::string>& programLines) const;
    // The name a zone holding a program gets when the operator gives none and it had none: its
    // label and today's date, so that the list never shows such a zone as empty.
    std::string madeZoneName(int zone) const;
    // Today's date for made names; the system's date unless replaced (the window uses its clock).
    std::function<std::chrono::year_month_day()> today;

    // The file name a text save offers: the current zone's name as a plain file name (no folder),
    // "" while the names are unknown.
    std::string offeredTextFileName() const;

    // --- Commands -----------------------------------------------------------------------------
    // For a command that runs once and ends (zmutool): binds the HID library, finds and opens
    // the adapter and asks its status, as the monitor's first ticks would.
    AdapterOpen openAdapter();
    // While another program holds the adapter lock, a tick finds no adapter and a command fails
    // as with none. Since the other program may change the cassette, the names are unknown from
    // then on, or from the first use after one by another program that came between two ticks,
    // and the first tick that finds the cassette ready afterwards reports it as just become ready.

    // One tick of the link monitor. When it reports the cassette just become ready, the caller
    // reads the catalog (readCatalog) to learn the names.
    LinkTick tick();
    CatalogRead readCatalog(CommandReporter& reporter);
    // Reads every zone for what it holds (the zone list's states), and keeps that as zoneStates.
    // Stops at the first zone that cannot be read: its status, the zone in failedZone.
    LinkStatus readZoneStates(CommandReporter& reporter, int& failedZone);
    LinkStatus readZone(DecodeView view, CommandReporter& reporter);
    // The same for any zone, to compare it with another text: the current zone and the file the
    // next write is named after stay as they are. Recorded as a compare.
    LinkStatus readZoneToCompare(int zone, DecodeView view, CommandReporter& reporter);
    // --- The zone write, step by step (session/zone_write_plan.h) ------------------------------
    // On the worker, nothing written: the report lines refused, the status request, the names
    // read when they are not known, the parse (its marks, and "%SAVE is not possible!!!" when it
    // fails, go through reporter), the zone's last block read for the words the write keeps, and
    // the image assembled for the current zone.
    ZoneWritePlan planZoneWrite(const std::vector<std::string>& programLines,
                                CommandReporter& reporter) {
        return planZoneWrite(currentZone_, programLines, reporter);
    }
    // The same for another zone than the current one, which stays current.
    ZoneWritePlan planZoneWrite(int zone, const std::vector<std::string>& programLines,
                                CommandReporter& reporter);
    // On the worker, once the surface has had what the plan asks confirmed: writes the plan's
    // zone image and reads it back (unless switched off). ZoneWritten: the name is asked next.
    // A plan that another command has made stale since (a tick that found a cassette inserted,
    // a catalog read, any write) throws StalePlan and writes nothing.
    ZoneWriteResult commitZoneWrite(const ZoneWritePlan& plan, CommandReporter& reporter);
    // No device: the name typed for the zone just written (nullopt for Cancel, which keeps the
    // zone's name, or makes one for a zone that had none), judged by the catalog's rules.
    ZoneNameChoice chooseZoneName(int zone, const std::optional<std::string>& typed) const;
    // No device: the name a write given none leaves (zmutool without --name): a named zone keeps
    // its name, an empty one takes nameFromFile (the program file's, "" for text without a file)
    // or else a made one, as Cancel in the window's name box leaves.
    ZoneNameChoice untypedZoneName(int zone, const std::string& nameFromFile) const;
    // On the worker: the name (UTF-8) goes to the zone list and, with all names, to the catalog,
    // then "% О. К."; the chosen file is forgotten. When the catalog write fails, the zone's name
    // is unknown ("?") until the catalog is read again.
    LinkStatus commitZoneName(int zone, const std::string& name, CommandReporter& reporter);

    TextLoad loadProgramFile(const std::string& path, CommandReporter& reporter);
    FileOutcome saveProgramFile(const std::string& path, const std::string& text);
    // The listing names the zones as the cassette does: the names are read first when not known
    // (nullopt when they cannot be, with the status in namesFailure).
    std::optional<CassetteSave> saveCassette(const std::string& path, CommandReporter& reporter,
                                             NamesUnknown& namesFailure);
    // Reads and reviews the image a restore would write; it becomes the chosen file.
    RestorePlan planRestore(const std::string& path);
    // The whole-cassette writes; the zone list then shows the names they leave, and the zone
    // states are those of the image when the whole of it reached the cassette.
    CassetteWrite restoreCassette(const CassetteImage& image, CommandReporter& reporter);
    CassetteWrite formatCassette(CommandReporter& reporter);
    // Reads the image file, then the whole cassette as a save does (no file is written), and
    // compares them.
    ImageCompare compareWithImage(const std::string& path, CommandReporter& reporter);

    // --- Diagnosis of the link -----------------------------------------------------------------
    // Why the last link operation failed (as the message about it gives it), empty after success.
    std::string lastLinkReason() const;
    // The adapter's self-test (session/adapter_self_test.h). Afterwards the names are read again
    // when the cassette is next found ready: a write test may have changed the zones' states.
    // program names the program that runs it, for the report.
    SelfTestReport selfTest(const std::string& program, const SelfTestOptions& options,
                            CommandReporter& reporter);
    // The link log as the operator sends it, headed by program (its name as the user knows it),
    // the version, the system and libraryName (the HID library bound).
    std::string linkLogText(const std::string& program, const std::string& libraryName);
    // The link log written to the file at path, which is replaced only once the log is complete.
    // Moves no blocks: the window saves it on its own thread.
    FileOutcome saveLinkLog(const std::string& path, const std::string& program,
                            const std::string& libraryName);

  private:
    class Running;
    class AdapterInUse;
    // Names known, read now when they are not: Ok, or why they could not be read.
    LinkStatus learnNames(CommandReporter& reporter);
    void showNames(const std::optional<ZoneNames>& names);
    // Something the cassette holds, or what is known of it, changed.
    void changed();
    // Hands the zones to the recorder; a failure becomes the report's warning line.
    void record(ArchiveEvent event, CommandReporter& reporter);
    ArchiveEvent cassetteEvent(archive::Direction direction, const char* operation) const;
    // The zone a read just left in the transfer buffer, as read from the cassette.
    void recordZoneRead(int zone, const char* operation, CommandReporter& reporter);
    // The zone just read into the transfer buffer, with its name when the names are known.
    archive::ZoneSnapshot transferredZone(int zone);
    // Every zone of a restore or a format once all of them reached the cassette.
    void recordWrittenCassette(const CassetteWrite& write, const CassetteImage& image,
                               const char* operation, CommandReporter& reporter);
    // A restore or a format, once it runs.
    CassetteWrite writeCassette(const CassetteImage& image, CassetteWriteKind kind,
                                CommandReporter& reporter);

    // The adapter lock, when the backend is behind it.
    AdapterLockingBackend* adapterLock_ = nullptr;
    CassetteSession session_;
    ZoneNames names_{};
    bool namesKnown_ = true;
    int currentZone_ = 0;
    std::string chosenFile_;
    std::string archivedName_;
    std::optional<ZoneStates> zoneStates_;
    ReadBack zoneWriteReadBack_ = ReadBack::Verify;
    ReadBack wholeCassetteReadBack_ = ReadBack::No;
    // Commands may run on any thread, one at a time.
    std::atomic<bool> running_ = false;
    // Counts the commands that changed the cassette or what is known of it, so that a zone write
    // planned before one of them is not committed after it.
    unsigned long cassetteGeneration_ = 0;
    // The zone a committed zone write left waiting for its name, if any, and the image written
    // into it, recorded with the name.
    std::optional<int> zoneAwaitingName_;
    archive::ZoneImage zoneImageAwaitingName_{};
    ArchiveRecorder* recorder_ = nullptr;
    std::string archiveWhere_ = "cassette";
};

}  // namespace zmu
