// SPDX-License-Identifier: GPL-3.0-or-later
// A zone write as a surface runs it (plan, questions, commit, name, catalog), its answers taken
// from a script and every question logged in the order it was asked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/cassette_controller.h"

namespace zmu::test {

class ScriptedSurface {
  public:
    // Answers: the warnings question, the overwrite question, then the name box in turn (the
    // offered name once they run out; nullopt is Cancel).
    bool allowWarnings = true;
    bool allowOverwrite = true;
    std::vector<std::optional<std::string>> answers;
    // Runs while the name box is open (after the zone is written, before the catalog).
    std::function<void()> whileAsked;

    // Every question in order: "warnings", "overwrite", "name <offered>", "refused <problem>",
    // "shortened <kept>".
    std::vector<std::string> questions;
    std::vector<ZoneOverwrite> overwrites;
    std::vector<std::string> offers;
    std::vector<std::string> refusals;
    std::vector<std::string> shortened;

    std::optional<std::string> nextName(const std::string& offered) {
        offers.push_back(offered);
        questions.push_back("name " + offered);
        if (whileAsked) {
            whileAsked();
        }
        return answered_ < answers.size() ? answers[answered_++] : offered;
    }

  private:
    std::size_t answered_ = 0;
};

// How far the write got: the plan's step when it was not ready, Declined when a question was
// answered No, else the commit's; status is the failure that stopped it (after ZoneWritten, the
// catalog's).
struct ScriptedZoneWrite {
    ZoneWriteStep step = ZoneWriteStep::LinkNotReady;
    LinkStatus status = LinkStatus::Ok;
    std::optional<ZoneVerify> verify;
    ZoneWritePlan plan;

    bool declined() const { return step == ZoneWriteStep::Declined; }
};

inline ScriptedZoneWrite writeZoneAnswering(CassetteController& controller,
                                            const std::vector<std::string>& programLines,
                                            ScriptedSurface& surface, CommandReporter& reporter) {
    ScriptedZoneWrite outcome;
    outcome.plan = controller.planZoneWrite(programLines, reporter);
    outcome.step = outcome.plan.step;
    outcome.status = outcome.plan.status;
    if (!outcome.plan.ready()) {
        return outcome;
    }
    if (outcome.plan.asksAboutWarnings()) {
        surface.questions.push_back("warnings");
        if (!surface.allowWarnings) {
            outcome.step = ZoneWriteStep::Declined;
            return outcome;
        }
    }
    if (outcome.plan.asksAboutOverwrite()) {
        surface.questions.push_back("overwrite");
        surface.overwrites.push_back(outcome.plan.overwrite);
        if (!surface.allowOverwrite) {
            outcome.step = ZoneWriteStep::Declined;
            return outcome;
        }
    }
    const ZoneWriteResult write = controller.commitZoneWrite(outcome.plan, reporter);
    outcome.step = write.step;
    outcome.status = write.status;
    outcome.verify = write.verify;
    if (write.step != ZoneWriteStep::ZoneWritten) {
        return outcome;
    }
    for (;;) {
        const ZoneNameChoice choice = controller.chooseZoneName(
            outcome.plan.zone, surface.nextName(outcome.plan.offeredName));
        if (!choice.accepted()) {
            surface.questions.push_back("refused " + choice.problem);
            surface.refusals.push_back(choice.problem);
            continue;
        }
        if (choice.shortenedTo) {
            surface.questions.push_back("shortened " + *choice.shortenedTo);
            surface.shortened.push_back(*choice.shortenedTo);
        }
        outcome.status = controller.commitZoneName(outcome.plan.zone, choice.name, reporter);
        return outcome;
    }
}

}  // namespace zmu::test
