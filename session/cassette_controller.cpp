// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/cassette_controller.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "codec/cp1251.h"
#include "layout/memory_map.h"
#include "session/report_lines.h"
#include "storage/plain_file_name.h"
#include "storage/zone_name.h"

namespace zmu {

// Marks a command as running for as long as it lives; a second one at the same time throws.
class CassetteController::Running {
  public:
    explicit Running(std::atomic<bool>& running) : running_(running) {
        if (running_.exchange(true)) {
            throw CommandOverlap();
        }
    }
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
        words[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return zoneState(words);
}

}  // namespace

ZoneStates zoneStatesOf(const CassetteImage& image) {
    ZoneStates states{};
    for (int zone = 0; zone < kZoneCount; ++zone) {
        states[static_cast<std::size_t>(zone)] = zoneState(image.zone(zone));
    }
    return states;
}

CassetteController::CassetteController(HidBackend& hid, LinkClock& clock)
    : today([] {
          return std::chrono::year_month_day(
              std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
      }),
      session_(hid, clock) {}

void CassetteController::selectZone(int zone) {
    if (zone < 0 || zone >= kZoneCount) {
        throw std::out_of_range("zone " + std::to_string(zone) + " is not on the cassette");
    }
    currentZone_ = zone;
}

// --- Rules ---------------------------------------------------------------------------------------

std::string CassetteController::offeredZoneName() const {
    const std::string offered = chosenFile_.empty()
                                    ? cp1251::toUtf8(names_[static_cast<std::size_t>(currentZone_)])
                                    : zoneNameFromFileName(chosenFile_);
    return zoneNameProblem(offered).empty() ? offered : std::string();
}

ZoneOverwrite CassetteController::zoneOverwrite(
    const std::vector<std::string>& programLines) const {
    ZoneOverwrite overwrite;
    overwrite.zone = currentZone_;
    overwrite.currentName = cp1251::toUtf8(names_[static_cast<std::size_t>(currentZone_)]);
    const bool emptyText =
        std::all_of(programLines.begin(), programLines.end(), [](const std::string& line) {
            return line.find_first_not_of(" \t\r") == std::string::npos;
        });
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
    std::snprintf(made, sizeof made, "%d %04d-%02u-%02u", zoneLabel(zone),
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return made;
}

std::string CassetteController::offeredTextFileName() const {
    // The name comes from the cassette: it may hold separators or "..".
    return namesKnown_ ? plainFileName(names_[static_cast<std::size_t>(currentZone_)])
                       : std::string();
}

void CassetteController::changed() {
    ++cassetteGeneration_;
    zoneAwaitingName_.reset();
}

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

ZoneNameChoice CassetteController::chooseZoneName(int zone,
                                                  const std::optional<std::string>& typed) const {
    ZoneNameChoice choice;
    if (!typed || typed->empty()) {
        // The zone is written already: it keeps its name, and one without gets a made one.
        const std::string& current = names_.at(static_cast<std::size_t>(zone));
        choice.name =
            current.empty() || !namesKnown_ ? madeZoneName(zone) : cp1251::toUtf8(current);
        return choice;
    }
    choice.problem = zoneNameProblem(*typed);
    if (!choice.accepted()) {
        return choice;
    }
    choice.name = *typed;
    const std::string bytes = cp1251::fromUtf8(choice.name);
    if (bytes.size() > kCatalogNameBytes) {
        choice.shortenedTo = cp1251::toUtf8(bytes.substr(0, kCatalogNameBytes));
    }
    return choice;
}

// --- Commands ------------------------------------------------------------------------------------

AdapterOpen CassetteController::openAdapter() {
    const Running running(running_);
    AdapterOpen opened;
    opened.libraryLoaded = session_.LoadHidLibrary() == LinkStatus::Ok;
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
    ZoneStates states{};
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
    }
    zoneStates_ = states;
    return LinkStatus::Ok;
}

CatalogRead CassetteController::readCatalog(CommandReporter& reporter) {
    const Running running(running_);
    const CatalogRead read = session_.ReadCatalog(reporter);
    if (read.status == LinkStatus::Ok) {
        showNames(read.names);
    }
    return read;
}

LinkStatus CassetteController::readZone(DecodeView view, CommandReporter& reporter) {
    const Running running(running_);
    const LinkStatus status = session_.readZone(currentZone_, view, reporter);
    if (status == LinkStatus::Ok) {
        // The text is the zone's program now, not the file's: a write offers the zone's name.
        chosenFile_.clear();
    }
    return status;
}

ZoneWritePlan CassetteController::planZoneWrite(const std::vector<std::string>& programLines,
                                                CommandReporter& reporter) {
    const Running running(running_);
    ZoneWritePlan plan;
    plan.zone = currentZone_;
    plan.verdict = session_.judgeProgramText(programLines);
    if (!plan.verdict.reportLine.empty()) {
        plan.step = ZoneWriteStep::HoldsReportLines;
        return plan;
    }
    plan.status = session_.queryStatus();
    if (plan.status == LinkStatus::Ok) {
        // The catalog is written whole: the other zones' names must be known first.
        plan.status = learnNames(reporter);
    }
    if (plan.status != LinkStatus::Ok) {
        plan.step = ZoneWriteStep::LinkNotReady;
        return plan;
    }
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
    plan.overwrite = zoneOverwrite(programLines);
    plan.offeredName = offeredZoneName();
    plan.cassetteGeneration = cassetteGeneration_;
    plan.step = ZoneWriteStep::Planned;
    return plan;
}

ZoneWriteResult CassetteController::commitZoneWrite(const ZoneWritePlan& plan,
                                                    CommandReporter& reporter) {
    const Running running(running_);
    if (!plan.ready()) {
        throw StalePlan("a zone write was committed that was not planned to the end");
    }
    if (plan.cassetteGeneration != cassetteGeneration_) {
        throw StalePlan("a zone write was committed after another command changed the cassette");
    }
    changed();
    ZoneWriteResult result;
    const auto zone = static_cast<std::size_t>(plan.zone);
    result.status = session_.writeZoneImage(plan.zone, plan.zoneImage, reporter);
    if (result.status != LinkStatus::Ok) {
        result.step = ZoneWriteStep::ZoneNotWritten;
        if (zoneStates_) {
            zoneStates_->at(zone) = ZoneState::ChecksumMismatch;
        }
        return result;
    }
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
        zoneStates_->at(zone) = zoneStateOfBytes(plan.zoneImage);
    }
    result.step = ZoneWriteStep::ZoneWritten;
    zoneAwaitingName_ = plan.zone;
    return result;
}

LinkStatus CassetteController::commitZoneName(int zone, const std::string& name,
                                              CommandReporter& reporter) {
    const Running running(running_);
    if (zoneAwaitingName_ != zone) {
        throw StalePlan("a name was committed for zone " + std::to_string(zone) +
                        ", which no zone write is waiting on");
    }
    changed();
    const auto index = static_cast<std::size_t>(zone);
    names_.at(index) = cp1251::fromUtf8(name);
    // The next write offers the zone's own name unless a file is chosen again.
    chosenFile_.clear();
    const LinkStatus status = session_.finishZoneWrite(names_, reporter);
    if (status != LinkStatus::Ok) {
        // The cassette may still hold the old name: the list must not claim the new one, and the
        // next catalog write must not write names nobody read back.
        names_[index] = "?";
        namesKnown_ = false;
    }
    return status;
}

TextLoad CassetteController::loadProgramFile(const std::string& path, CommandReporter& reporter) {
    const Running running(running_);
    chosenFile_ = path;
    return session_.loadProgramFile(path, reporter);
}

FileOutcome CassetteController::saveProgramFile(const std::string& path, const std::string& text) {
    const Running running(running_);
    return session_.saveProgramFile(path, text);
}

std::optional<CassetteSave> CassetteController::saveCassette(const std::string& path,
                                                             CommandReporter& reporter,
                                                             NamesUnknown& namesFailure) {
    const Running running(running_);
    // The listing names every zone as the cassette does.
    namesFailure.status = learnNames(reporter);
    if (namesFailure.status != LinkStatus::Ok) {
        return std::nullopt;
    }
    CassetteSave save = session_.saveCassette(path, names_, reporter);
    if (save.image) {
        zoneStates_ = zoneStatesOf(*save.image);
    }
    return save;
}

RestorePlan CassetteController::planRestore(const std::string& path) {
    const Running running(running_);
    chosenFile_ = path;
    RestorePlan plan;
    plan.read = CassetteSession::readCassetteImage(path);
    if (plan.read.image) {
        plan.review = reviewCassetteImage(*plan.read.image);
    }
    return plan;
}

CassetteRestore CassetteController::restoreCassette(const CassetteImage& image,
                                                    CommandReporter& reporter) {
    const Running running(running_);
    changed();
    CassetteRestore restore = session_.restoreCassette(image, reporter, wholeCassetteReadBack_);
    if (restore.catalogReached) {
        showNames(restore.names);
    }
    if (restore.catalogReached && restore.status == LinkStatus::Ok &&
        (!restore.check || restore.check->clean())) {
        zoneStates_ = zoneStatesOf(image);
    } else {
        zoneStates_.reset();
    }
    return restore;
}

CassetteFormat CassetteController::formatCassette(CommandReporter& reporter) {
    const Running running(running_);
    changed();
    CassetteFormat format = session_.formatCassette(reporter, wholeCassetteReadBack_);
    if (format.catalogReached) {
        showNames(format.names);
    }
    if (format.catalogReached && format.status == LinkStatus::Ok &&
        (!format.check || format.check->clean())) {
        zoneStates_ = zoneStatesOf(CassetteImage::formatted());
    } else {
        zoneStates_.reset();
    }
    return format;
}

ImageCompare CassetteController::compareWithImage(const std::string& path,
                                                  CommandReporter& reporter) {
    const Running running(running_);
    ImageCompare result;
    result.read = CassetteSession::readCassetteImage(path);
    if (!result.read.image) {
        return result;
    }
    result.compare = session_.compareCassette(*result.read.image, reporter);
    if (result.compare->cassette) {
        zoneStates_ = zoneStatesOf(*result.compare->cassette);
    }
    return result;
}

}  // namespace zmu
