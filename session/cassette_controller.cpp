// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/cassette_controller.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "codec/cp1251.h"
#include "layout/memory_map.h"
#include "session/adapter_locking_backend.h"
#include "session/report_lines.h"
#include "session/system_description.h"
#include "storage/file_io.h"
#include "storage/plain_file_name.h"
#include "storage/zone_name.h"
#include "zmu_version.h"

namespace zmu {

// Marks a command as running for as long as it lives; a second one at the same time throws.
class CassetteController::Running {
  public:
    explicit Running(std::atomic<bool>& running) : running_(running) {
        // The exchange sets the flag and returns its old value in one atomic step, so of two
        // callers at the same moment only one sees false. When this throws, the object was never
        // built and its destructor does not run, so the flag stays set for the command that owns
        // it.
        if (running_.exchange(true)) {
            throw CommandOverlap();
        }
    }
    // Runs on every way out of a command, early returns and exceptions included, so a failed
    // command does not block the next one.
    ~Running() { running_ = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    std::atomic<bool>& running_;
};

namespace {

// What a zone image of bytes as they lie on the cassette holds.
ZoneState zoneStateOfBytes(std::span<const std::uint8_t> bytes) {
    std::array<std::uint16_t, kZoneImageWords> words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Low byte first: the bytes 0x34, 0x12 make the word 0x1234. The shift gives the same word
        // on any host. The span's length is not checked, so the caller must pass at least two
        // bytes for each of the kZoneImageWords words.
        words[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return zoneState(words);
}

}  // namespace

// Holds the adapter for one tick or command, when the backend is behind the adapter lock. Refused,
// it drops the device and forgets the names: nothing reaches the adapter until a later tick takes
// it and finds the cassette again, which the caller then reads as a new one. Taken after another
// program used the adapter, it forgets the names too, and the tick finds the cassette as new.
class CassetteController::AdapterInUse {
  public:
    explicit AdapterInUse(CassetteController& controller) : lock_(controller.adapterLock_) {
        // Without a lock there is nothing to take: refused() stays false and the command goes
        // ahead.
        if (lock_ == nullptr) {
            return;
        }
        if (!lock_->beginUse()) {
            // Cleared so that the destructor does not end a use that never began.
            lock_ = nullptr;
            refused_ = true;
            controller.session_.CloseDevice();
            // Besides the names this drops the zone states, raises the cassette generation and
            // forgets a zone waiting for its name. That is why commitZoneWrite and commitZoneName
            // test their condition a second time once this object exists.
            controller.showNames(std::nullopt);
        } else if (lock_->usedElsewhere()) {
            controller.showNames(std::nullopt);
        }
    }
    ~AdapterInUse() {
        if (lock_ != nullptr) {
            lock_->endUse();
        }
    }
    AdapterInUse(const AdapterInUse&) = delete;
    AdapterInUse& operator=(const AdapterInUse&) = delete;

    bool refused() const { return refused_; }

  private:
    // Null both when the backend has no lock and after a refusal; refused_ tells the two apart.
    AdapterLockingBackend* lock_;
    bool refused_ = false;
};

// Works from the image in memory, so a save, a restore or a compare can refresh the zone states
// without reading the cassette again.
ZoneStates zoneStatesOf(const CassetteImage& image) {
    ZoneStates states{};
    for (int zone = 0; zone < kZoneCount; ++zone) {
        states[static_cast<std::size_t>(zone)] = zoneState(image.zone(zone));
    }
    return states;
}

CassetteController::CassetteController(HidBackend& hid, LinkClock& clock)
    : today([] {
          // The clock's time is cut down to whole days, which gives the date in UTC, not in local
          // time.
          return std::chrono::year_month_day(
              std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
      }),
      adapterLock_(dynamic_cast<AdapterLockingBackend*>(&hid)),
      session_(hid, clock) {}

void CassetteController::selectZone(int zone) {
    // The range is checked here because offeredTextFileName later uses currentZone_ as an index
    // without a check.
    if (zone < 0 || zone >= kZoneCount) {
        throw std::out_of_range("zone " + std::to_string(zone) + " is not on the cassette");
    }
    currentZone_ = zone;
}

// --- Rules ---------------------------------------------------------------------------------------

std::string CassetteController::offeredZoneName(int zone) const {
    // The latest source of the text wins: a chosen file, then a program taken from the archive,
    // then the zone's own name. The methods that set chosenFile_ to a path clear archivedName_,
    // and takeArchivedProgram does the reverse, so the two are not both filled.
    const std::string offered = !chosenFile_.empty() ? zoneNameFromFileName(chosenFile_)
                                : !archivedName_.empty()
                                    ? cp1251::toUtf8(archivedName_)
                                    : cp1251::toUtf8(names_[static_cast<std::size_t>(zone)]);
    // A name that breaks the naming rules is offered as an empty string, not repaired.
    return zoneNameProblem(offered).empty() ? offered : std::string();
}

ZoneOverwrite CassetteController::zoneOverwrite(
    int zone, const std::vector<std::string>& programLines) const {
    ZoneOverwrite overwrite;
    overwrite.zone = zone;
    overwrite.currentName = cp1251::toUtf8(names_[static_cast<std::size_t>(zone)]);
    // No lines at all also count as empty, because all_of is true for an empty range. Lines of
    // spaces, tabs and carriage returns count as empty too: {"", " \t"} erases the zone, while one
    // line with any other character does not.
    const bool emptyText =
        std::all_of(programLines.begin(), programLines.end(), [](const std::string& line) {
            return line.find_first_not_of(" \t\r") == std::string::npos;
        });
    // The empty text is tested first, so erasing a named zone is reported as an erase, with
    // currentName still telling which program is lost. When neither case applies, kind keeps its
    // default.
    if (emptyText) {
        overwrite.kind = ZoneOverwrite::Kind::ErasesZone;
    } else if (!overwrite.currentName.empty()) {
        overwrite.kind = ZoneOverwrite::Kind::ReplacesNamedProgram;
    }
    return overwrite;
}

std::string CassetteController::madeZoneName(int zone) const {
    const std::chrono::year_month_day date = today();
    char made[32];
    // The zone's label, a space, then year, month and day, the last two padded to two digits: 13
    // characters for a two-digit label. snprintf would cut the text at 31 rather than run past the
    // buffer.
    std::snprintf(made, sizeof made, "%d %04d-%02u-%02u", zoneLabel(zone),
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return made;
}

// Empty while the names are unknown, so the "?" that fills names_ then is not offered as a file
// name.
std::string CassetteController::offeredTextFileName() const {
    // The name comes from the cassette: it may hold separators or "..".
    return namesKnown_ ? plainFileName(names_[static_cast<std::size_t>(currentZone_)])
                       : std::string();
}

void CassetteController::changed() {
    // A plan carries the generation it was made at. If that was 7 and another command makes it 8
    // here, commitZoneWrite refuses the plan.
    ++cassetteGeneration_;
    // A name may only follow directly on its zone write, so whatever may change the cassette also
    // ends the wait.
    zoneAwaitingName_.reset();
}

// With names, only the names are replaced and the zone states stay, as a catalog says nothing
// about them. With nullopt, all that was known of the cassette is dropped. Both ways raise the
// generation, so plans made before are stale.
void CassetteController::showNames(const std::optional<ZoneNames>& names) {
    changed();
    namesKnown_ = names.has_value();
    if (names) {
        names_ = *names;
        return;
    }
    // The names must not be taken for the cassette's: they are read again when the cassette is
    // next found ready, or before anything writes the catalog.
    names_.fill("?");
    zoneStates_.reset();
    session_.forgetLinkState();
}

// Reads the catalog only when the names are unknown, so a repeated call costs no exchange. It
// takes neither Running nor AdapterInUse: the calling command must hold both. A successful read
// raises the generation through showNames; a failed one leaves the names unknown.
LinkStatus CassetteController::learnNames(CommandReporter& reporter) {
    if (namesKnown_) {
        return LinkStatus::Ok;
    }
    const CatalogRead read = session_.ReadCatalog(reporter);
    if (read.status == LinkStatus::Ok) {
        showNames(read.names);
    }
    return read.status;
}

// Decides only and changes nothing; the chosen name takes effect when it is passed to
// commitZoneName.
ZoneNameChoice CassetteController::chooseZoneName(int zone,
                                                  const std::optional<std::string>& typed) const {
    ZoneNameChoice choice;
    if (!typed || typed->empty()) {
        // The zone is written already: it keeps its name, and one without gets a made one.
        const std::string& current = names_.at(static_cast<std::size_t>(zone));
        // While the names are unknown the entry is only the "?" filler, so a name is made then
        // too.
        choice.name =
            current.empty() || !namesKnown_ ? madeZoneName(zone) : cp1251::toUtf8(current);
        return choice;
    }
    choice.problem = zoneNameProblem(*typed);
    // A refused name comes back with its problem set and no name filled in.
    if (!choice.accepted()) {
        return choice;
    }
    choice.name = *typed;
    // The name itself stays whole; shortenedTo only tells what will fit in the catalog. The cut is
    // made on the CP1251 bytes, one for each character. In UTF-8 a Cyrillic letter takes two
    // bytes, and a cut there could split it.
    if (catalogBytesOfName(choice.name) > kCatalogNameBytes) {
        const std::string bytes = cp1251::fromUtf8(choice.name);
        choice.shortenedTo = cp1251::toUtf8(bytes.substr(0, kCatalogNameBytes));
    }
    return choice;
}

ZoneNameChoice CassetteController::untypedZoneName(int zone,
                                                   const std::string& nameFromFile) const {
    // A name already on the zone wins over the file's. The file's name is used only for a zone
    // without a name or one whose name is unknown, and it passes the same checks as a typed one,
    // so it can be refused or shortened.
    const bool named = namesKnown_ && !names_.at(static_cast<std::size_t>(zone)).empty();
    if (named || nameFromFile.empty()) {
        return chooseZoneName(zone, std::nullopt);
    }
    return chooseZoneName(zone, nameFromFile);
}

// --- Commands ------------------------------------------------------------------------------------

AdapterOpen CassetteController::openAdapter() {
    // Running comes before AdapterInUse here and in the other commands that take both. An
    // overlapping command then throws before it touches the adapter lock, and, as destruction goes
    // in reverse, the adapter is released before the next command may start.
    const Running running(running_);
    const AdapterInUse adapter(*this);
    AdapterOpen opened;
    opened.libraryLoaded = session_.LoadHidLibrary() == LinkStatus::Ok;
    // Each step needs the one before: without the library no device is looked for, and without a
    // device no status is asked and opened.status keeps its default.
    if (!opened.libraryLoaded) {
        return opened;
    }
    opened.adapterFound = session_.link().FindDevice() == LinkStatus::Ok;
    if (opened.adapterFound) {
        opened.status = session_.queryStatus();
        changed();
    }
    return opened;
}

LinkTick CassetteController::tick() {
    const Running running(running_);
    const AdapterInUse adapter(*this);
    // The session's own tick is skipped, so nothing is sent while another program holds the
    // adapter; the caller sees the same state as with no adapter connected.
    if (adapter.refused()) {
        return LinkTick{LinkStatus::NoDevice, LinkState::NoAdapter, false};
    }
    const LinkTick tick = session_.tick();
    if (tick.cassetteBecameReady) {
        // Maybe another cassette: what was known of the zones is no longer.
        zoneStates_.reset();
        changed();
    }
    return tick;
}

LinkStatus CassetteController::readZoneStates(CommandReporter& reporter, int& failedZone) {
    const Running running(running_);
    const AdapterInUse adapter(*this);
    // Collected locally and stored only after the last zone. A read that fails halfway leaves the
    // earlier zoneStates_ in place, records nothing in the archive and names the zone in
    // failedZone, which is not touched on success.
    ZoneStates states{};
    // Every zone was read whole: the archive keeps what each held, as for a save.
    ArchiveEvent event = cassetteEvent(archive::Direction::ReadFrom, "list");
    event.zones.reserve(kZoneCount);
    // One progress spans the blocks of all zones, so it does not start again with each zone.
    CommandProgress progress(reporter, kZoneCount * kZoneBlocks);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const LinkStatus status =
            session_.link().ReadBlocks(zoneFirstBlock(zone), kZoneBlocks,
                                       session_.buffers().transferBytes(), progress.forTransfer());
        if (status != LinkStatus::Ok) {
            failedZone = zone;
            return status;
        }
        states[static_cast<std::size_t>(zone)] = zoneStateOfBytes(
            std::span<const std::uint8_t>(session_.buffers().transferBytes(), kZoneImageBytes));
        // The next turn of the loop reads into the same transfer buffer, so this zone's bytes must
        // be copied out now.
        event.zones.push_back(transferredZone(zone));
    }
    zoneStates_ = states;
    record(std::move(event), reporter);
    return LinkStatus::Ok;
}

CatalogRead CassetteController::readCatalog(CommandReporter& reporter) {
    const Running running(running_);
    const AdapterInUse adapter(*this);
    const CatalogRead read = session_.ReadCatalog(reporter);
    if (read.status == LinkStatus::Ok) {
        // This raises the generation, so a zone write planned before a catalog read can no longer
        // be committed, even if the names came back the same.
        showNames(read.names);
    }
    return read;
}

LinkStatus CassetteController::readZone(DecodeView view, CommandReporter& reporter) {
    const Running running(running_);
    const AdapterInUse adapter(*this);
    const LinkStatus status = session_.readZone(currentZone_, view, reporter);
    if (status == LinkStatus::Ok) {
        // The text is the zone's program now, not the file's: a write offers the zone's name.
        chosenFile_.clear();
        archivedName_.clear();
        // The archive gets the bytes the read left in the transfer buffer, so no other transfer
        // may come between the read and this call.
        recordZoneRead(currentZone_, "zone read", reporter);
    }
    return status;
}

void CassetteController::takeArchivedProgram(const std::string& name) {
    chosenFile_.clear();
    // Kept in CP1251 like the catalog names; offeredZoneName converts it to UTF-8.
    archivedName_ = name;
}

// Unlike readZone it leaves chosenFile_ and archivedName_ alone: the text being compared is still
// the one a write would send, and its offered name must not change.
LinkStatus CassetteController::readZoneToCompare(int zone, DecodeView view,
                                                 CommandReporter& reporter) {
    const Running running(running_);
    const AdapterInUse adapter(*this);
    const LinkStatus status = session_.readZone(zone, view, reporter);
    if (status == LinkStatus::Ok) {
        recordZoneRead(zone, "compare", reporter);
    }
    return status;
}

void CassetteController::recordZoneRead(int zone, const char* operation,
                                        CommandReporter& reporter) {
    ArchiveEvent event = cassetteEvent(archive::Direction::ReadFrom, operation);
    event.zones.push_back(transferredZone(zone));
    record(std::move(event), reporter);
}

// Trusts the caller that the transfer buffer still holds this zone's image, as nothing in the
// buffer is checked against the number. Unknown names go to the archive as an empty string, not as
// the "?" filler.
archive::ZoneSnapshot CassetteController::transferredZone(int zone) {
    archive::ZoneSnapshot snapshot{
        zone, namesKnown_ ? names_.at(static_cast<std::size_t>(zone)) : "", {}};
    std::memcpy(snapshot.image.data(), session_.buffers().transferBytes(), snapshot.image.size());
    return snapshot;
}

// Goes through its checks in order and stops at the first that fails, with plan.step saying which.
// A plan that reaches Planned carries the finished image; sending it is left to commitZoneWrite,
// so the user can be asked about the overwrite in between.
ZoneWritePlan CassetteController::planZoneWrite(int zone,
                                                const std::vector<std::string>& programLines,
                                                CommandReporter& reporter) {
    // zoneOverwrite and offeredZoneName index the names by this number without a check of their
    // own.
    if (zone < 0 || zone >= kZoneCount) {
        throw std::out_of_range("zone " + std::to_string(zone) + " is not on the cassette");
    }
    const Running running(running_);
    const AdapterInUse adapter(*this);
    ZoneWritePlan plan;
    plan.zone = zone;
    plan.verdict = session_.judgeProgramText(programLines);
    // Judged before the adapter is asked anything: a text that holds report lines is turned down
    // even with no cassette in place.
    if (!plan.verdict.reportLine.empty()) {
        plan.step = ZoneWriteStep::HoldsReportLines;
        return plan;
    }
    plan.status = session_.queryStatus();
    if (plan.status == LinkStatus::Ok) {
        // The catalog is written whole: the other zones' names must be known first.
        plan.status = learnNames(reporter);
    }
    // One test for both steps: the status holds the result of the query, or of learnNames if the
    // query went well.
    if (plan.status != LinkStatus::Ok) {
        plan.step = ZoneWriteStep::LinkNotReady;
        return plan;
    }
    // The marks are reported whether or not the text parsed, and ahead of the line that says it
    // cannot be saved.
    if (!plan.verdict.markLines.empty()) {
        reporter.appendLines(plan.verdict.markLines);
    }
    if (!plan.verdict.parsed) {
        // A frame number that is no integer ends the parse with its message and no line of ours.
        if (!plan.verdict.conversionError) {
            reporter.appendLine(kSaveNotPossibleLine);
        }
        plan.step = ZoneWriteStep::NotParsed;
        return plan;
    }
    // judgeProgramText left the frames in the parse buffer.
    plan.status = session_.assembleZoneWrite(plan.zone, plan.zoneImage, reporter);
    if (plan.status != LinkStatus::Ok) {
        plan.step = ZoneWriteStep::ZoneNotWritten;
        return plan;
    }
    plan.overwrite = zoneOverwrite(zone, programLines);
    plan.offeredName = offeredZoneName(zone);
    // Taken at the end because learnNames may have raised the generation on the way; a value noted
    // at the start would make this plan stale at once.
    plan.cassetteGeneration = cassetteGeneration_;
    plan.step = ZoneWriteStep::Planned;
    return plan;
}

ZoneWriteResult CassetteController::commitZoneWrite(const ZoneWritePlan& plan,
                                                    CommandReporter& reporter) {
    const Running running(running_);
    // A plan that is unfinished or overtaken by this program's own commands is the caller's
    // mistake and throws. Interference by another program, tested further down, is an ordinary
    // outcome and comes back as a result.
    if (!plan.ready()) {
        throw StalePlan("a zone write was committed that was not planned to the end");
    }
    if (plan.cassetteGeneration != cassetteGeneration_) {
        throw StalePlan("a zone write was committed after another command changed the cassette");
    }
    ZoneWriteResult result;
    const AdapterInUse adapter(*this);
    // The generation is compared again because taking the adapter may itself have raised it, when
    // another program used the adapter since the plan.
    if (adapter.refused() || plan.cassetteGeneration != cassetteGeneration_) {
        // Another program has the adapter, or had it since the plan: what was planned on may be
        // gone. Nothing is written; the names are read again once the adapter is free.
        result.step = ZoneWriteStep::LinkNotReady;
        result.status = LinkStatus::NoDevice;
        return result;
    }
    // Called before the first byte is sent, so a plan can be committed once only: after a failed
    // write the caller has to plan again. It also ends the wait of an earlier zone for its name.
    changed();
    const auto zone = static_cast<std::size_t>(plan.zone);
    result.status = session_.writeZoneImage(plan.zone, plan.zoneImage, reporter);
    if (result.status != LinkStatus::Ok) {
        result.step = ZoneWriteStep::ZoneNotWritten;
        // A write that broke off may have left the zone part old and part new, so its former state
        // no longer holds. The other zones keep theirs, and if no states were known none are
        // invented.
        if (zoneStates_) {
            zoneStates_->at(zone) = ZoneState::ChecksumMismatch;
        }
        return result;
    }
    // Without the read-back result.verify stays unset, which differs from a verify that ran and
    // failed.
    if (zoneWriteReadBack_ == ReadBack::Verify) {
        result.verify = session_.verifyZoneWrite(plan.zone, plan.zoneImage, reporter);
        if (!result.verify->verified()) {
            // The cassette does not hold what was sent: no name is given to it.
            result.step = ZoneWriteStep::ZoneNotVerified;
            result.status = result.verify->status;
            if (zoneStates_) {
                zoneStates_->at(zone) = ZoneState::ChecksumMismatch;
            }
            return result;
        }
    }
    if (zoneStates_) {
        // Worked out from the image that was sent, which saves another read of the zone.
        zoneStates_->at(zone) = zoneStateOfBytes(plan.zoneImage);
    }
    result.step = ZoneWriteStep::ZoneWritten;
    // Set only after a complete write, and after changed(), which would clear it. From here
    // commitZoneName accepts this zone until something else calls changed().
    zoneAwaitingName_ = plan.zone;
    // Copied because the plan belongs to the caller and may be gone when the name arrives;
    // commitZoneName hands this image to the archive.
    std::memcpy(zoneImageAwaitingName_.data(), plan.zoneImage.data(),
                zoneImageAwaitingName_.size());
    return result;
}

LinkStatus CassetteController::commitZoneName(int zone, const std::string& name,
                                              CommandReporter& reporter) {
    const Running running(running_);
    // An empty optional equals no number, so this one test catches both a name without a waiting
    // write and a name for the wrong zone.
    if (zoneAwaitingName_ != zone) {
        throw StalePlan("a name was committed for zone " + std::to_string(zone) +
                        ", which no zone write is waiting on");
    }
    const AdapterInUse adapter(*this);
    if (zoneAwaitingName_ != zone) {
        // Another program has the adapter, or had it since the zone was written: the names are
        // not known, and a catalog of them must not be written.
        return LinkStatus::NoDevice;
    }
    // Ends the wait, so a name can be committed once for each zone write; a second call throws,
    // even after a failed catalog write.
    changed();
    const auto index = static_cast<std::size_t>(zone);
    // Put into names_ before the write, because finishZoneWrite is given the whole set of names
    // and not just the new one.
    names_.at(index) = cp1251::fromUtf8(name);
    // The next write offers the zone's own name unless a file is chosen again.
    chosenFile_.clear();
    archivedName_.clear();
    const LinkStatus status = session_.finishZoneWrite(names_, reporter);
    // The zone holds what was written whether or not its name reached the catalog.
    ArchiveEvent event = cassetteEvent(archive::Direction::WrittenTo, "zone write");
    // Filled before the failure branch below replaces the name, so the archive keeps the name that
    // was meant even if the catalog did not take it.
    event.zones.push_back({zone, names_[index], zoneImageAwaitingName_});
    if (status != LinkStatus::Ok) {
        // The cassette may still hold the old name: the list must not claim the new one, and the
        // next catalog write must not write names nobody read back.
        names_[index] = "?";
        // Makes the next learnNames read the catalog again before any other write relies on the
        // names.
        namesKnown_ = false;
    }
    record(std::move(event), reporter);
    return status;
}

TextLoad CassetteController::loadProgramFile(const std::string& path, CommandReporter& reporter) {
    const Running running(running_);
    // Set before the file is read, so the name offered for a write follows the last file chosen
    // even if loading it fails. Only the disk is used here, so the adapter is not taken.
    chosenFile_ = path;
    archivedName_.clear();
    return session_.loadProgramFile(path, reporter);
}

FileOutcome CassetteController::saveProgramFile(const std::string& path, const std::string& text) {
    // The command uses no adapter, yet it still may not overlap another command on the same
    // session.
    const Running running(running_);
    return session_.saveProgramFile(path, text);
}

// No value means that the names could not be read and the save never began; namesFailure tells
// why. Once the save has begun, its outcome is in the returned CassetteSave.
std::optional<CassetteSave> CassetteController::saveCassette(const std::string& path,
                                                             CommandReporter& reporter,
                                                             NamesUnknown& namesFailure) {
    const Running running(running_);
    const AdapterInUse adapter(*this);
    // The listing names every zone as the cassette does.
    namesFailure.status = learnNames(reporter);
    if (namesFailure.status != LinkStatus::Ok) {
        return std::nullopt;
    }
    CassetteSave save = session_.saveCassette(path, names_, reporter);
    // A save that yields the image has read the whole cassette, so the zone states and the archive
    // are brought up to date from it at no further exchange.
    if (save.image) {
        zoneStates_ = zoneStatesOf(*save.image);
        ArchiveEvent event = cassetteEvent(archive::Direction::ReadFrom, "save");
        event.zones = zoneSnapshotsOf(*save.image);
        record(std::move(event), reporter);
    }
    return save;
}

// Only reads and reviews the file: the adapter is not taken and the generation stays. The caller
// passes the image on to restoreCassette once the user agrees.
RestorePlan CassetteController::planRestore(const std::string& path) {
    const Running running(running_);
    chosenFile_ = path;
    archivedName_.clear();
    RestorePlan plan;
    plan.read = CassetteSession::readCassetteImage(path);
    // There is a review only if the file gave an image; otherwise plan.read alone tells what went
    // wrong.
    if (plan.read.image) {
        plan.review = reviewCassetteImage(*plan.read.image);
    }
    return plan;
}

CassetteWrite CassetteController::restoreCassette(const CassetteImage& image,
                                                  CommandReporter& reporter) {
    const Running running(running_);
    CassetteWrite write = writeCassette(image, CassetteWriteKind::Restore, reporter);
    // By now writeCassette has returned and released the adapter, so other programs need not wait
    // while the archive is written.
    recordWrittenCassette(write, image, "restore", reporter);
    return write;
}

CassetteWrite CassetteController::formatCassette(CommandReporter& reporter) {
    const Running running(running_);
    // A format is a restore of an image made in memory: it takes the same path through
    // writeCassette and differs in the kind passed and the operation recorded.
    const CassetteImage image = session_.formattedImage();
    CassetteWrite write = writeCassette(image, CassetteWriteKind::Format, reporter);
    recordWrittenCassette(write, image, "format", reporter);
    return write;
}

// Shared by restore and format, which already hold Running; taking it here as well would throw
// CommandOverlap on their own flag. The adapter is taken here, for the length of the write only.
CassetteWrite CassetteController::writeCassette(const CassetteImage& image, CassetteWriteKind kind,
                                                CommandReporter& reporter) {
    changed();
    const AdapterInUse adapter(*this);
    CassetteWrite write = session_.writeCassette(image, kind, reporter, wholeCassetteReadBack_);
    // As long as the write did not get to the catalog, the names known before are kept.
    if (write.catalogReached) {
        showNames(write.names);
    }
    // The image's states are taken over only if the write reached its end and a read-back, where
    // one was made, found no difference. In any other case the cassette may hold a mix of old and
    // new zones, so the states become unknown.
    if (write.catalogReached && write.status == LinkStatus::Ok &&
        (!write.check || write.check->clean())) {
        zoneStates_ = zoneStatesOf(image);
    } else {
        zoneStates_.reset();
    }
    return write;
}

ImageCompare CassetteController::compareWithImage(const std::string& path,
                                                  CommandReporter& reporter) {
    const Running running(running_);
    const AdapterInUse adapter(*this);
    ImageCompare result;
    result.read = CassetteSession::readCassetteImage(path);
    // A file that cannot be read ends the command before anything is asked of the cassette;
    // result.compare then stays unset.
    if (!result.read.image) {
        return result;
    }
    result.compare = session_.compareCassette(*result.read.image, reporter);
    // The comparison had to read the cassette, so that reading also serves the zone states and the
    // archive, whether or not it matched the file.
    if (result.compare->cassette) {
        zoneStates_ = zoneStatesOf(*result.compare->cassette);
        ArchiveEvent event = cassetteEvent(archive::Direction::ReadFrom, "compare");
        event.zones = zoneSnapshotsOf(*result.compare->cassette);
        record(std::move(event), reporter);
    }
    return result;
}

// --- Diagnosis of the link -----------------------------------------------------------------------

std::string CassetteController::lastLinkReason() const {
    return session_.link().lastReason().text();
}

SelfTestReport CassetteController::selfTest(const std::string& program,
                                            const SelfTestOptions& options,
                                            CommandReporter& reporter) {
    const Running running(running_);
    const AdapterInUse adapter(*this);
    // Only the write test touches a zone. A test that just reads leaves plans, a waiting name and
    // the zone states valid.
    if (options.writeTestZone) {
        changed();
    }
    const SelfTestReport report = runAdapterSelfTest(session_, program, options, reporter);
    // Dropped whatever the test's result, as it may have stopped between writing its pattern and
    // putting the zone back.
    if (options.writeTestZone) {
        zoneStates_.reset();
    }
    return report;
}

std::string CassetteController::linkLogText(const std::string& program,
                                            const std::string& libraryName) {
    LinkLogHeading heading;
    heading.program = program;
    heading.version = kVersion;
    heading.system = operatingSystemDescription();
    heading.libraryName = libraryName;
    heading.written = std::chrono::system_clock::now();
    // The zmu:: is needed: inside this method the plain name finds the member itself, which hides
    // the free function that takes a snapshot and a heading.
    return zmu::linkLogText(session_.linkLog().snapshot(), heading);
}

FileOutcome CassetteController::saveLinkLog(const std::string& path, const std::string& program,
                                            const std::string& libraryName) {
    // The text is built in full before the file is touched, and any failure to replace the file
    // comes back as CannotWrite.
    return replaceFileAtomically(path, linkLogText(program, libraryName))
               ? FileOutcome::Done
               : FileOutcome::CannotWrite;
}

}  // namespace zmu
