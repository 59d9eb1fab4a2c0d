// SPDX-License-Identifier: GPL-3.0-or-later
// The zone commands: choosing the current zone in the zone list, reading a zone into the text area
// and writing the text area's program into a zone under a name.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "codec/zone_decoder.h"
#include "layout/memory_map.h"
#include "session/report_lines.h"

namespace zmu {

namespace {

// The tooltip shows the name as typed: a raw string would be guessed as rich text.
QString plainTooltip(const std::string& cp1251Name) {
    return cp1251Name.empty() ? QString() : Qt::convertFromPlainText(fromCp1251(cp1251Name));
}

}  // namespace

void TForm1::TABClick() {
    takeSelectedZone();
    TAB->setToolTip(plainTooltip(controller_.names()[controller_.currentZone()]));
    clearMemo();
}

void TForm1::TABSelectCell(int /*column*/, int /*row*/, bool& canSelect) {
    // Taken from the row that is still selected; the click that follows the move sets the new one.
    takeSelectedZone();
    TAB->setToolTip(plainTooltip(controller_.names()[controller_.currentZone()]));
    canSelect = true;
}

void TForm1::TABDblClick() {
    takeSelectedZone();
    TAB->setToolTip(plainTooltip(controller_.names()[controller_.currentZone()]));
    btnKrdClick();
}

void TForm1::btnKrdClick() {
    if (!mayDiscardEdits()) {
        return;
    }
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
            QTextCursor cursor = mtext->textCursor();
            cursor.movePosition(QTextCursor::Start);
            mtext->setTextCursor(cursor);
            mtext->ensureCursorVisible();
        });
}

// The name box of a zone write. The write asks from the worker: the dialogs open on the window's
// thread, the worker waiting for the answer.
class TForm1::NamePrompt final : public ZoneNamePrompt {
  public:
    explicit NamePrompt(TForm1& window) : window_(window) {}

    bool confirmOverwrite(const ZoneOverwrite& overwrite) override {
        bool confirmed = false;
        window_.onWindowThread([&] {
            const QString name = QString::fromStdString(overwrite.currentName);
            const int label = zoneLabel(overwrite.zone);
            QString question;
            if (overwrite.kind == ZoneOverwrite::Kind::ErasesZone) {
                question =
                    name.isEmpty()
                        ? window_
                              .inWindowLanguage(
                                  "The text is empty: writing it erases zone %1. Erase the zone?",
                                  "Текст пуст: запись сотрёт зону %1. Стереть зону?")
                              .arg(label)
                        : window_
                              .inWindowLanguage(
                                  "The text is empty: writing it erases zone %1 "
                                  "and its program \"%2\". Erase the zone?",
                                  "Текст пуст: запись сотрёт зону %1 и её "
                                  "программу «%2». Стереть зону?")
                              .arg(label)
                              .arg(name);
            } else {
                question =
                    window_
                        .inWindowLanguage("Zone %1 holds the program \"%2\". Write over it?",
                                          "В зоне %1 записана программа «%2». Записать поверх неё?")
                        .arg(label)
                        .arg(name);
            }
            confirmed = window_.env_.dialogs.askYesNo(
                &window_, window_.boxTitle(BoxTitle::Question), question);
        });
        return confirmed;
    }
    std::optional<std::string> askName(const std::string& offered) override {
        std::optional<std::string> chosen;
        window_.onWindowThread([&] {
            // The list shows the name offered while the box asks.
            const int zone = window_.controller_.currentZone();
            window_.TAB->item(rowOfZone(zone), 1)->setText(QString::fromStdString(offered));
            const std::optional<QString> typed = window_.env_.dialogs.inputBox(
                &window_, window_.boxTitle(BoxTitle::NamePrompt),
                window_
                    .inWindowLanguage("Name of the program written to zone %1:",
                                      "Имя программы, записанной в зону %1:")
                    .arg(zoneLabel(zone)),
                QString::fromStdString(offered), 255);
            if (typed) {
                chosen = typed->toStdString();
            }
        });
        return chosen;
    }
    void refuseName(const std::string& problem) override {
        window_.onWindowThread([&] {
            window_.env_.dialogs.showMessage(&window_, MessageKind::Error,
                                             window_.applicationTitle(),
                                             QString::fromStdString(problem));
        });
    }
    void nameShortened(const std::string& kept) override {
        window_.onWindowThread([&] {
            window_.env_.dialogs.showMessage(
                &window_, MessageKind::Plain, window_.applicationTitle(),
                window_
                    .inWindowLanguage("The cassette keeps the first %1 characters of the name: %2",
                                      "Кассета хранит только первые %1 символов имени: %2")
                    .arg(kCatalogNameBytes)
                    .arg(QString::fromStdString(kept)));
        });
    }

  private:
    TForm1& window_;
};

bool TForm1::textCanBeStored() {
    const QString missing = charactersOutsideCp1251(mtext->toPlainText());
    if (missing.isEmpty()) {
        return true;
    }
    env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                             inWindowLanguage("The text holds characters that Windows-1251 cannot "
                                              "store: %1. Nothing was written.",
                                              "В тексте есть символы, которых нет в Windows-1251: "
                                              "%1. Ничего не записано.")
                                 .arg(missing));
    return false;
}

bool TForm1::textHoldsNoReportLines() {
    const std::string report = firstCommandReportLine(memoLines());
    if (report.empty()) {
        return true;
    }
    env_.dialogs.showMessage(
        this, MessageKind::Error, applicationTitle(),
        inWindowLanguage("The text still holds the report lines of a command, such as \"%1\". "
                         "Remove them before writing the program to a zone. Nothing was written.",
                         "В тексте остались строки отчёта команды, например «%1». Удалите их "
                         "перед записью программы в зону. Ничего не записано.")
            .arg(fromCp1251(report)));
    return false;
}

void TForm1::btnKwrClick() {
    if (refuseReadOnlyImage() || !textCanBeStored() || !textHoldsNoReportLines() ||
        !writeDespiteWarnings()) {
        return;
    }
    // The prompt asks from the worker, so it lives as long as the job.
    auto prompt = std::make_shared<NamePrompt>(*this);
    onWorker(
        [this, program = memoLines(), prompt](CommandReporter& reporter) {
            return controller_.writeZone(program, *prompt, reporter);
        },
        [this](const ZoneWriteResult& write) {
            if (write.declined) {
                return;
            }
            showZoneWriteCheck(write);
            mtextTag = write.step == ZoneWriteStep::NotParsed ? 1 : 0;
            if (write.step == ZoneWriteStep::ZoneWritten) {
                unsavedEdits_ = false;  // the text is in the zone now
                cassetteChanged_ = true;
            }
            if (write.step != ZoneWriteStep::NotParsed && write.status != LinkStatus::Ok) {
                ShowLinkError(write.status);
            }
        });
}

}  // namespace zmu
