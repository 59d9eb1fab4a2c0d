// SPDX-License-Identifier: GPL-3.0-or-later
// The zone commands: choosing the current zone in the zone list, reading a zone into the text area
// and writing the text area's program into a zone under a name.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Uglob.h"
#include "app/box_fit.h"
#include "app/command_text.h"
#include "app/name_prompt.h"
#include "codec/zone_decoder.h"
#include "layout/memory_map.h"
#include "session/report_lines.h"

namespace zmu {

// Zone commands first take the list's selected row as the current zone, then use the controller's
// names and current zone. Cassette work goes to onWorker as two functions: one calls the
// controller with a reporter, the other takes the result and shows boxes or updates the window. A
// write runs in stages: plan, questions, commit of the text, name prompt, commit of the name. Both
// the button and the zone menu join that path at askAndCommitZoneWrite, which works on the plan's
// zone rather than the current one.
void TForm1::TABClick() {
    takeSelectedZone();
    zoneList_->showCurrentName(controller_.names()[controller_.currentZone()]);
    clearMemo();
}

// The move is never refused, and the text area is left alone here, whereas TABClick clears it.
void TForm1::TABSelectCell(int /*column*/, int /*row*/, bool& canSelect) {
    // Taken from the row that is still selected; the click that follows the move sets the new one.
    takeSelectedZone();
    // Has to follow takeSelectedZone, or the tooltip would name the zone that was current before.
    zoneList_->showCurrentName(controller_.names()[controller_.currentZone()]);
    canSelect = true;
}

// Reads through the button's own handler, so the question about unsaved edits applies here as
// well.
void TForm1::TABDblClick() {
    takeSelectedZone();
    zoneList_->showCurrentName(controller_.names()[controller_.currentZone()]);
    btnKrdClick();
}

void TForm1::btnKrdClick() {
    if (!mayDiscardEdits()) {
        return;
    }
    // The check box is read before the worker starts and the choice is captured by value, so the
    // worker never touches the widget.
    const DecodeView view = view_pusto->isChecked() ? DecodeView::AllFrames : DecodeView::Sentences;
    onWorker(
        [this, view](CommandReporter& reporter) { return controller_.readZone(view, reporter); },
        [this](LinkStatus status) {
            if (status != LinkStatus::Ok) {
                ShowLinkError(status);
            }
            // Show the program from its first line, also when the read failed and the old
            // text stays.
            mtext->setFocus();
            // textCursor() returns a copy; moving it changes nothing on screen until setTextCursor
            // puts it back.
            QTextCursor cursor = mtext->textCursor();
            cursor.movePosition(QTextCursor::Start);
            mtext->setTextCursor(cursor);
            mtext->ensureCursorVisible();
        });
}

// Has three wordings: erasing a zone without a known name, erasing a named program, and writing
// over a program. The answer goes straight back to the caller, which commits only on yes.
bool TForm1::confirmOverwrite(const ZoneOverwrite& overwrite) {
    const QString name = QString::fromStdString(overwrite.currentName);
    const int label = zoneLabel(overwrite.zone);
    QString question;
    if (overwrite.kind == ZoneOverwrite::Kind::ErasesZone) {
        question =
            name.isEmpty()
                ? inWindowLanguage("The text is empty: writing it erases zone %1. Erase the zone?",
                                   "Текст пуст: запись сотрёт зону %1. Стереть зону?")
                      .arg(label)
                : inWindowLanguage(
                      "The text is empty: writing it erases zone %1 "
                      "and its program \"%2\". Erase the zone?",
                      "Текст пуст: запись сотрёт зону %1 и её "
                      "программу «%2». Стереть зону?")
                      .arg(label)
                      .arg(name);
    } else {
        // The label is filled in before the name. As the name goes in last, a "%1" within it is
        // shown as typed and not taken for a placeholder.
        question = inWindowLanguage("Zone %1 holds the program \"%2\". Write over it?",
                                    "В зоне %1 записана программа «%2». Записать поверх неё?")
                       .arg(label)
                       .arg(name);
    }
    return env_.dialogs.askYesNo(this, boxTitle(BoxTitle::Question), question);
}

// Runs after the zone's text has been written, so there is no way out without a name: the loop
// ends only when the controller accepts a choice.
std::string TForm1::askZoneName(const ZoneWritePlan& plan) {
    // The list shows the name offered while the box asks.
    zoneList_->showName(plan.zone, QString::fromStdString(plan.offeredName));
    for (;;) {
        // Each round offers plan.offeredName again; a name that was refused is not carried over.
        const std::optional<QString> typed =
            env_.dialogs.inputBox(this, boxTitle(BoxTitle::NamePrompt),
                                  inWindowLanguage("Name of the program written to zone %1:",
                                                   "Имя программы, записанной в зону %1:")
                                      .arg(zoneLabel(plan.zone)),
                                  QString::fromStdString(plan.offeredName), 255,
                                  [language = langFlag()](const QString& sofar) {
                                      return catalogBytesNote(sofar, language);
                                  });
        // A cancelled box is passed as no value and an emptied field as an empty string, so the
        // controller can tell the two apart and decides what each means.
        const ZoneNameChoice choice = controller_.chooseZoneName(
            plan.zone, typed ? std::optional<std::string>(typed->toStdString()) : std::nullopt);
        if (!choice.accepted()) {
            env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                     QString::fromStdString(choice.problem));
            continue;
        }
        // Shortening is not a refusal: the operator is told what the cassette keeps, and the
        // accepted name is returned without another question.
        if (choice.shortenedTo) {
            env_.dialogs.showMessage(
                this, MessageKind::Plain, applicationTitle(),
                inWindowLanguage("The cassette keeps the first %1 characters of the name: %2",
                                 "Кассета хранит только первые %1 символов имени: %2")
                    .arg(kCatalogNameBytes)
                    .arg(QString::fromStdString(*choice.shortenedTo)));
        }
        return choice.name;
    }
}

// Tells the operator itself before returning false, so callers just stop. It runs before planning,
// when nothing has been sent to the worker.
bool TForm1::textCanBeStored() {
    const QString missing = charactersOutsideCp1251(mtext->toPlainText());
    if (missing.isEmpty()) {
        return true;
    }
    // The entries are separated by spaces; the split serves only to count them, and the boxes show
    // the unsplit string.
    const QStringList characters = missing.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (characters.size() <= kItemsShownInText) {
        env_.dialogs.showMessage(
            this, MessageKind::Error, applicationTitle(),
            inWindowLanguage("The text holds characters that Windows-1251 cannot "
                             "store: %1. Nothing was written.",
                             "В тексте есть символы, которых нет в Windows-1251: "
                             "%1. Ничего не записано.")
                .arg(missing));
        return false;
    }
    // A pasted foreign text can lack thousands: the list goes behind the box's details.
    env_.dialogs.showMessageWithDetails(
        this, MessageKind::Error, applicationTitle(),
        inWindowLanguage("The text holds %1 characters that Windows-1251 cannot store; the "
                         "details list them. Nothing was written.",
                         "Символов, которых нет в Windows-1251, в тексте: %1; их список — в "
                         "подробностях. Ничего не записано.")
            .arg(characters.size()),
        missing);
    return false;
}

// The report line comes as Windows-1251 bytes and is converted before it goes into the box.
void TForm1::refuseReportLines(const std::string& reportLine) {
    env_.dialogs.showMessage(
        this, MessageKind::Error, applicationTitle(),
        inWindowLanguage("The text still holds the report lines of a command, such as \"%1\". "
                         "Remove them before writing the program to a zone. Nothing was written.",
                         "В тексте остались строки отчёта команды, например «%1». Удалите их "
                         "перед записью программы в зону. Ничего не записано.")
            .arg(fromCp1251(reportLine)));
}

// The read-only check comes first, so a refused image does not also bring up the box about
// characters. memoLines() is taken on this thread when the function object is made; edits made
// while the worker plans do not reach the plan.
void TForm1::btnKwrClick() {
    if (refuseReadOnlyImage() || !textCanBeStored()) {
        return;
    }
    // Planned on the worker, asked here, committed on the worker: nothing waits on this thread.
    onWorker(
        [this, program = memoLines()](CommandReporter& reporter) {
            return controller_.planZoneWrite(program, reporter);
        },
        [this](const ZoneWritePlan& plan) { askAndCommitZoneWrite(plan); });
}

// Nothing has been written when this starts. Every return before the commit below therefore leaves
// the zone as it was.
void TForm1::askAndCommitZoneWrite(const ZoneWritePlan& plan) {
    switch (plan.step) {
        case ZoneWriteStep::HoldsReportLines:
            refuseReportLines(plan.verdict.reportLine);
            return;
        case ZoneWriteStep::NotParsed:
            // The tag is 1 after a text that did not parse and goes back to 0 once a plan
            // succeeds. Report lines and link errors leave it unchanged.
            mtextTag = 1;
            // Without a conversion error no box is opened here.
            if (plan.verdict.conversionError) {
                showException(fromCp1251(*plan.verdict.conversionError));
            }
            return;
        case ZoneWriteStep::Planned:
            break;
        // Every step not named above is handled as a link failure, with the plan's status as its
        // reason.
        default:
            ShowLinkError(plan.status);
            return;
    }
    mtextTag = 0;
    // The warnings are asked about before the overwrite, and a no to the first skips the second.
    if (plan.asksAboutWarnings() && !writeDespiteWarnings(plan.verdict.warnings)) {
        return;
    }
    if (plan.asksAboutOverwrite() && !confirmOverwrite(plan.overwrite)) {
        return;
    }
    // The plan is captured by value: the parameter is a reference, and these functions run after
    // this call may have returned.
    onWorker([this, plan](
                 CommandReporter& reporter) { return controller_.commitZoneWrite(plan, reporter); },
             [this, plan](const ZoneWriteResult& write) {
                 // The check is shown for every outcome, before it is known whether the zone was
                 // written.
                 showZoneWriteCheck(write);
                 // Without a written zone no name is asked for. A link error gets its box; with
                 // status Ok the command ends without one here.
                 if (write.step != ZoneWriteStep::ZoneWritten) {
                     if (write.status != LinkStatus::Ok) {
                         ShowLinkError(write.status);
                     }
                     return;
                 }
                 textArea_->markSaved();  // the text is in the zone now
                 // Set before the name is asked, because the cassette has already changed even if
                 // storing the name fails later.
                 cassetteChanged_ = true;
                 const std::string name = askZoneName(plan);
                 // The name is stored in a worker run of its own. If that fails, the error is
                 // shown, but the text stays marked as saved.
                 onWorker(
                     [this, zone = plan.zone, name](CommandReporter& reporter) {
                         return controller_.commitZoneName(zone, name, reporter);
                     },
                     [this](LinkStatus status) {
                         if (status != LinkStatus::Ok) {
                             ShowLinkError(status);
                         }
                     });
             });
}

}  // namespace zmu
