// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/cassette_controller.h"

#include <algorithm>
#include <cstdio>

#include "codec/cp1251.h"
#include "layout/memory_map.h"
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

void CassetteController::showNames(const std::optional<ZoneNames>& names) {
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

std::string CassetteController::askZoneName(ZoneNamePrompt& prompt) {
    const std::string offered = offeredZoneName();
    for (;;) {
        const std::optional<std::string> answer = prompt.askName(offered);
        if (!answer || answer->empty()) {
            // The zone is written already: it keeps its name, and one without gets a made name.
            const std::string& current = names_[static_cast<std::size_t>(currentZone_)];
            return current.empty() ? madeZoneName(currentZone_) : cp1251::toUtf8(current);
        }
        const std::string& chosen = *answer;
        const std::string problem = zoneNameProblem(chosen);
        if (problem.empty()) {
            const std::string bytes = cp1251::fromUtf8(chosen);
            if (bytes.size() > kCatalogNameBytes) {
                prompt.nameShortened(cp1251::toUtf8(bytes.substr(0, kCatalogNameBytes)));
            }
            return chosen;
        }
        prompt.refuseName(problem);
    }
}

// --- Commands ------------------------------------------------------------------------------------

LinkTick CassetteController::tick() {
    const Running running(running_);
    const LinkTick tick = session_.tick();
    if (tick.cassetteBecameReady) {
        // Maybe another cassette: what was known of the zones is no longer.
        zoneStates_.reset();
    }
    return tick;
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
    return session_.readZone(currentZone_, view, reporter);
}

ZoneWriteResult CassetteController::writeZone(const std::vector<std::string>& programLines,
                                              ZoneNamePrompt& prompt, CommandReporter& reporter) {
    const Running running(running_);
    ZoneWriteResult result;
    // The catalog is written whole: the other zones' names must be known first.
    result.status = learnNames(reporter);
    if (result.status != LinkStatus::Ok) {
        return result;
    }
    const int zone = currentZone_;
    // Asked once the zone image is ready (the text parsed), before the zone is written.
    const ZoneOverwrite overwrite = zoneOverwrite(programLines);
    const ZoneWrite write = session_.writeZone(zone, programLines, reporter, [&] {
        return overwrite.kind == ZoneOverwrite::Kind::None || prompt.confirmOverwrite(overwrite);
    });
    result.step = write.step;
    result.status = write.status;
    result.declined = write.step == ZoneWriteStep::Declined;
    if (write.step != ZoneWriteStep::ZoneWritten) {
        return result;
    }
    if (zoneWriteReadBack_ == ReadBack::Verify) {
        result.verify = session_.verifyZoneWrite(zone, reporter);
        if (!result.verify->verified()) {
            // The cassette does not hold what was sent: no name is given to it.
            result.step = ZoneWriteStep::ZoneNotVerified;
            result.status = result.verify->status;
            if (zoneStates_) {
                zoneStates_->at(static_cast<std::size_t>(zone)) = ZoneState::ChecksumMismatch;
            }
            return result;
        }
    }
    if (zoneStates_) {
        zoneStates_->at(static_cast<std::size_t>(zone)) = ZoneState::Ok;
    }
    // The zone's data are on the cassette; its name goes there with the catalog.
    names_[static_cast<std::size_t>(zone)] = cp1251::fromUtf8(askZoneName(prompt));
    // The next write offers the zone's own name unless a file is chosen again.
    chosenFile_.clear();
    result.status = session_.finishZoneWrite(names_, reporter);
    if (result.status != LinkStatus::Ok) {
        // The cassette may still hold the old name: the list must not claim the new one, and the
        // next catalog write must not write names nobody read back.
        names_[static_cast<std::size_t>(zone)] = "?";
        namesKnown_ = false;
    }
    return result;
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

// --- Diagnosis of the link -----------------------------------------------------------------------

std::string CassetteController::lastLinkReason() const {
    return session_.link().lastReason().text();
}

SelfTestReport CassetteController::selfTest(const std::string& program,
                                            const SelfTestOptions& options,
                                            CommandReporter& reporter) {
    const Running running(running_);
    const SelfTestReport report = runAdapterSelfTest(session_, program, options, reporter);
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
    return zmu::linkLogText(session_.linkLog().snapshot(), heading);
}

FileOutcome CassetteController::saveLinkLog(const std::string& path, const std::string& program,
                                            const std::string& libraryName) {
    return replaceFileAtomically(path, linkLogText(program, libraryName))
               ? FileOutcome::Done
               : FileOutcome::CannotWrite;
}

}  // namespace zmu
