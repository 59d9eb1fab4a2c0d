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
#include "session/cassette_session.h"
#include "session/image_review.h"
#include "storage/zone_state.h"

namespace zmu {

// A command was started while another was running: a fault of the caller, not of the cassette.
class CommandOverlap : public std::logic_error {
  public:
    CommandOverlap() : std::logic_error("Another cassette command is still running.") {}
};

// How a zone write asks for the zone's name, once the zone's data are on the cassette. Called on
// the thread that runs the write. Names are UTF-8.
// What a zone write would destroy, so that the operator is asked first. Names are UTF-8.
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

class ZoneNamePrompt {
  public:
    virtual ~ZoneNamePrompt() = default;
    // Asked before the zone is touched when the write would destroy something: true to go on.
    virtual bool confirmOverwrite(const ZoneOverwrite& overwrite) = 0;
    // The operator's name for the zone, offered the name given; nullopt when the operator cancels
    // the box (the zone then keeps its current name, or gets a made one when it has none).
    virtual std::optional<std::string> askName(const std::string& offered) = 0;
    // The name typed cannot be kept, for the reason given; the name is asked again.
    virtual void refuseName(const std::string& problem) = 0;
    // The name is longer than the catalog keeps: it stores only kept.
    virtual void nameShortened(const std::string& kept) = 0;
};

// The names are not known, and the catalog could not be read to learn them: status says why.
struct NamesUnknown {
    LinkStatus status = LinkStatus::Ok;
};

struct ZoneWriteResult {
    ZoneWriteStep step = ZoneWriteStep::LinkNotReady;
    // The operator answered No to the overwrite question (step Declined): nothing was written.
    bool declined = false;
    // The failure that stopped the write: before the zone (step LinkNotReady, or the names could
    // not be read), in the zone (ZoneNotWritten), in its read-back (ZoneNotVerified) or in the
    // catalog (ZoneWritten).
    LinkStatus status = LinkStatus::Ok;
    // When the zone was read back after the write: what it holds otherwise than was sent.
    std::optional<ZoneVerify> verify;
};

// What each zone holds, as last read or written whole.
using ZoneStates = std::array<ZoneState, kZoneCount>;
ZoneStates zoneStatesOf(const CassetteImage& image);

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

class CassetteController {
  public:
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

    // --- Rules --------------------------------------------------------------------------------
    // The name a zone write offers for the current zone (UTF-8): the chosen file's name, else the
    // zone's own; "" when the cassette could not keep it.
    std::string offeredZoneName() const;
    // What writing these lines into the current zone would destroy. The names must be known.
    ZoneOverwrite zoneOverwrite(const std::vector<std::string>& programLines) const;
    // The name a zone holding a program gets when the operator gives none and it had none: its
    // label and today's date, so that the list never shows such a zone as empty.
    std::string madeZoneName(int zone) const;
    // Today's date for made names; the system's date unless replaced (the window uses its clock).
    std::function<std::chrono::year_month_day()> today;

    // The file name a text save offers: the current zone's name as a plain file name (no folder),
    // "" while the names are unknown.
    std::string offeredTextFileName() const;

    // --- Commands -----------------------------------------------------------------------------
    // One tick of the link monitor. When it reports the cassette just become ready, the caller
    // reads the catalog (readCatalog) to learn the names.
    LinkTick tick();
    CatalogRead readCatalog(CommandReporter& reporter);
    LinkStatus readZone(DecodeView view, CommandReporter& reporter);
    // Writes the lines into the current zone, asks its name through prompt, then writes the
    // catalog with it. The names are read first when they are not known, and a write that would
    // destroy a named program or empty the zone is confirmed through prompt first. When the
    // catalog write fails, the zone's name is unknown ("?") until the catalog is read again.
    ZoneWriteResult writeZone(const std::vector<std::string>& programLines, ZoneNamePrompt& prompt,
                              CommandReporter& reporter);
    TextLoad loadProgramFile(const std::string& path, CommandReporter& reporter);
    FileOutcome saveProgramFile(const std::string& path, const std::string& text);
    // The listing names the zones as the cassette does: the names are read first when not known
    // (nullopt when they cannot be, with the status in namesFailure).
    std::optional<CassetteSave> saveCassette(const std::string& path, CommandReporter& reporter,
                                             NamesUnknown& namesFailure);
    // Reads and reviews the image a restore would write; it becomes the chosen file.
    RestorePlan planRestore(const std::string& path);
    CassetteRestore restoreCassette(const CassetteImage& image, CommandReporter& reporter);
    CassetteFormat formatCassette(CommandReporter& reporter);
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
    // Names known, read now when they are not: Ok, or why they could not be read.
    LinkStatus learnNames(CommandReporter& reporter);
    void showNames(const std::optional<ZoneNames>& names);
    std::string askZoneName(ZoneNamePrompt& prompt);

    CassetteSession session_;
    ZoneNames names_{};
    bool namesKnown_ = true;
    int currentZone_ = 0;
    std::string chosenFile_;
    std::optional<ZoneStates> zoneStates_;
    ReadBack zoneWriteReadBack_ = ReadBack::Verify;
    ReadBack wholeCassetteReadBack_ = ReadBack::No;
    // Commands may run on any thread, one at a time.
    std::atomic<bool> running_ = false;
};

}  // namespace zmu
