// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/zone_write.h"

#include <stdexcept>

#include "codec/cp1251.h"
#include "session/report_lines.h"
#include "storage/text_file.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/device_connection.h"
#include "tools/zmutool/device_support.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/zone_label.h"
#include "tools/zmutool/zone_name_argument.h"

namespace zmu::tool {

namespace {

// Why the plan stopped before anything was written: an error line, and the exit status.
int refusePlan(const ZoneWritePlan& plan, const ZoneWriteRequest& request, Io io) {
    // Ends each refusal below. It holds because the plan is checked before commitZoneWrite is
    // called. Zone index 4 is shown as 105.
    const std::string leftAlone = "zone " + labelOfZone(request.zone) + " left as it was";
    switch (plan.step) {
        case ZoneWriteStep::HoldsReportLines:
            return reportError(io, kExitDataFault, inputName(request.textPath),
                               "holds the report line " +
                                   tool::quoted(cp1251::toUtf8(plan.verdict.reportLine)) +
                                   " of a command, not program text; " + leftAlone);
        case ZoneWriteStep::NotParsed:
            return reportError(
                io, kExitDataFault, inputName(request.textPath),
                (plan.verdict.conversionError ? cp1251::toUtf8(*plan.verdict.conversionError)
                                              : std::string("the program text does not parse")) +
                    "; " + leftAlone);
        // Other steps carry no verdict against the text itself, so the warning and link checks
        // below decide.
        default:
            break;
    }
    // Warnings come before the link check, so a plan with both is refused for its warnings. With
    // force set the plan still has to pass ready().
    if (plan.asksAboutWarnings() && !request.force) {
        // Text that parses, but surely not as meant, goes to the cassette only when asked for.
        return reportError(io, kExitDataFault, inputName(request.textPath),
                           "has " + warningSummary(plan.verdict.warnings) + "; " + leftAlone +
                               " (--force writes the zone all the same)");
    }
    // The exit status is taken from the link status, not from what reportError returns; the link
    // failures in reportZoneCommit do the same.
    if (!plan.ready()) {
        reportError(io, 0, "", leftAlone + ": " + linkStatusText(plan.status));
        return exitCodeFor(plan.status);
    }
    return kExitOk;
}

// Why the zone's commit did not leave it written, as an error line; the exit status.
int reportZoneCommit(const ZoneWriteResult& result, const std::string& label, Io io) {
    switch (result.step) {
        case ZoneWriteStep::ZoneWritten:
            return kExitOk;
        case ZoneWriteStep::ZoneNotVerified:
            // Two outcomes share this step. A status other than Ok means the read-back itself
            // broke off, so the contents are unknown; Ok means the read finished but the data
            // differed, which is a write error rather than a link error.
            if (result.status != LinkStatus::Ok) {
                reportError(io, 0, "",
                            "zone " + label + " was written, but reading it back failed: " +
                                linkStatusText(result.status) + "; its name is unchanged");
                return exitCodeFor(result.status);
            }
            return reportError(io, kExitWriteError, "",
                               "zone " + label +
                                   " reads back otherwise than it was written (see the Verify "
                                   "line); its name is unchanged");
        // Any step other than the two above counts as a write that broke off, so the message warns
        // of a partly written zone.
        default:
            reportError(io, 0, "",
                        "the write of zone " + label +
                            " stopped: " + linkStatusText(result.status) +
                            "; the zone may hold part of the program, its name is unchanged");
            return exitCodeFor(result.status);
    }
}

}  // namespace

// Runs in three stages: plan, commit the zone, commit its name. Each stage returns at its first
// failure, so the catalog is touched only after the zone was reported as written, and a failed
// write leaves the old name in place.
int writeZoneText(CassetteController& controller, DeviceReporter& reporter,
                  const ZoneWriteRequest& request, Io io) {
    controller.selectZone(request.zone);
    const ZoneWritePlan plan = controller.planZoneWrite(splitTextLines(request.text), reporter);
    // The same reporter serves all three stages. Ending the bar and taking the lines after each
    // one prints that stage's output before any error line about it.
    reporter.endBar();
    // The parser's marks and the refusal; the window's "O. K." is the exit status 0.
    printLines(reporter.takeLines(), io, {kOkLine});
    // Printed before the refusal is decided, so the diagnostics appear both when the text is
    // refused and when force lets it through.
    writeProgramDiagnostics(request.textPath, plan.verdict.diagnostics, io);
    if (const int refused = refusePlan(plan, request, io); refused != kExitOk) {
        return refused;
    }
    // The command itself is the confirmation of what the write overwrites.
    const ZoneWriteResult result = controller.commitZoneWrite(plan, reporter);
    reporter.endBar();
    printLines(reporter.takeLines(), io, {kOkLine});
    const std::string label = labelOfZone(request.zone);
    if (const int failed = reportZoneCommit(result, label, io); failed != kExitOk) {
        return failed;
    }
    // request.name is in Windows-1251, so both calls get it converted back to UTF-8. They differ
    // in whether the user typed the name: without --name, a zone that already has a name keeps it.
    const ZoneNameChoice choice =
        request.nameGiven ? controller.chooseZoneName(request.zone, cp1251::toUtf8(request.name))
                          : controller.untypedZoneName(request.zone, cp1251::toUtf8(request.name));
    if (!choice.accepted()) {
        // The command checked the name by the same rule before anything was written.
        throw std::logic_error("the zone name was refused: " + choice.problem);
    }
    // shortenedTo only decides whether to warn; warnAboutName works out the kept part again from
    // the full name, while the commit below stores choice.name.
    if (choice.shortenedTo) {
        warnAboutName(request.name, io);
    }
    const LinkStatus status = controller.commitZoneName(request.zone, choice.name, reporter);
    reporter.endBar();
    printLines(reporter.takeLines(), io, {kOkLine});
    // The zone's program is already written by now and is not rolled back; only the catalog entry
    // failed, and the exit status reports that.
    if (status != LinkStatus::Ok) {
        reportError(io, 0, "",
                    "zone " + label +
                        " holds the program, but the catalog with its name was not written: " +
                        linkStatusText(status));
    }
    return exitCodeFor(status);
}

}  // namespace zmu::tool
