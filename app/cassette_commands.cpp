// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-cassette commands: save every zone and the catalog to an image file, restore the
// cassette from one, and format the cassette.
#include <QDate>
#include <QFile>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "app/written_file_line.h"
#include "storage/image_file.h"
#include "storage/zone_name.h"

namespace zmu {

namespace {

// Turns zone indexes into the labels the operator sees, through zoneLabel, and joins them with
// commas in the order given. An empty list gives an empty string, so the callers test for
// emptiness first.
QString zoneLabels(const std::vector<int>& zones) {
    QStringList labels;
    for (const int zone : zones) {
        labels.append(QString::number(zoneLabel(zone)));
    }
    return labels.join(QStringLiteral(", "));
}

// What the restore would write, and what looks wrong about it, as the question to confirm it:
// what is wrong first, then one line on what the file holds; the lists go to the details, so that
// the question and its buttons fit any screen.
struct RestoreQuestion {
    // Holds counts rather than lists, so its length hardly depends on how many zones are affected.
    QString text;
    // One entry per line: the zones with faulty names, then those with checksum mismatches, then
    // each zone that holds a program.
    QString details;
};

// Builds both parts from the finished review without touching the cassette. For a file that looks
// like an image, with 3 program zones and 2 checksum mismatches, the text gives the mismatch
// count, the program count and the question, while the details get 1 + 3 = 4 lines.
RestoreQuestion restoreQuestion(const TForm1& window, const QString& fileName,
                                const CassetteImage& image, const ImageReview& review) {
    // Picks the wording before the numbers go in, so both languages must carry the same place
    // markers.
    const auto say = [&window](const char* english, const char* russian) {
        return window.inWindowLanguage(english, russian);
    };
    RestoreQuestion question;
    QStringList details;
    // The findings below are added under this heading, and each is left out when its list is
    // empty.
    if (!review.looksLikeAnImage()) {
        question.text +=
            say("The file does not look like a cassette image:", "Файл не похож на образ кассеты:");
        if (!review.zonesWithoutMarks.empty()) {
            question.text += say("\n- %1 of the 80 zones lack the marks of a zone image",
                                 "\n- у %1 из 80 зон нет меток образа зоны")
                                 .arg(review.zonesWithoutMarks.size());
        }
        if (!review.namesNotText.empty()) {
            question.text += say("\n- the names of %1 zones are not text",
                                 "\n- имена %1 зон не являются текстом")
                                 .arg(review.namesNotText.size());
            details.append(say("Names that are not text: zones %1", "Имена не текст: зоны %1")
                               .arg(zoneLabels(review.namesNotText)));
        }
        // The blank line closes the warning, so that what follows starts a paragraph of its own.
        question.text += QStringLiteral("\n\n");
    }
    // Tested apart from the look of the file: an otherwise well-formed image can still hold
    // programs whose sums disagree.
    if (!review.checksumMismatches.empty()) {
        question.text += say("The checksum does not match the program in %1 zones.\n\n",
                             "Контрольная сумма не совпадает с программой в %1 зонах.\n\n")
                             .arg(review.checksumMismatches.size());
        details.append(say("Checksum does not match: zones %1", "Сумма не совпадает: зоны %1")
                           .arg(zoneLabels(review.checksumMismatches)));
    }
    question.text += say("%1: %2 zones hold programs.", "%1: программы в %2 зонах.")
                         .arg(fileName)
                         .arg(review.programZones.size());
    question.text += say("\n\nWrite it to the cassette, replacing all its data?",
                         "\n\nЗаписать его на кассету вместо всех её данных?");
    // Indexed by the zone's index, whereas the operator is shown its label; the two must not be
    // mixed up.
    const ZoneNames names = image.names();
    for (const int zone : review.programZones) {
        // The name is put in last, so a percent sign in it cannot be taken for a place marker.
        // Control characters are escaped first, which keeps a line break in a name from splitting
        // its line.
        details.append(
            QStringLiteral("%1  %2")
                .arg(zoneLabel(zone))
                .arg(fromCp1251(escapeControlCharacters(names[static_cast<std::size_t>(zone)]))));
    }
    question.details = details.join(QLatin1Char('\n'));
    return question;
}

}  // namespace

// Unsaved edits are settled first, then the file is chosen, and the cassette is read on the worker
// last. Backing out at either step ends the command before any reading.
void TForm1::btnALLrdClick() {
    if (!mayDiscardEdits()) {
        return;
    }
    // The proposed name is rebuilt from the date on each click, replacing whatever name SaveD held
    // from an earlier save.
    const QDate today = env_.clock.today();
    SaveD.fileName =
        QString::fromStdString(defaultImageFileName(today.year(), today.month(), today.day()));
    if (!chooseFile(SaveD, FileKind::CassetteImage, true)) {
        return;
    }
    // Carries both results of the worker back to the window. namesFailure has a meaning when save
    // is empty: the catalog names could not be read and there is no outcome to show.
    struct Saving {
        std::optional<CassetteSave> save;
        NamesUnknown namesFailure;
    };
    // The path and the name are copied into the closures now, so a later change to SaveD does not
    // affect a save under way.
    onWorker(
        [this, path = localFilePath(SaveD.fileName)](CommandReporter& reporter) {
            Saving saving;
            saving.save = controller_.saveCassette(path, reporter, saving.namesFailure);
            return saving;
        },
        [this, fileName = SaveD.fileName](const Saving& saving) {
            if (!saving.save) {
                ShowLinkError(saving.namesFailure.status);
                return;
            }
            showSaveOutcome(fileName, *saving.save);
        });
}

// Judges the file before the link: a file failure is reported and ends the matter, and the link
// status is looked at when the file outcome is Done.
void TForm1::showSaveOutcome(const QString& fileName, const CassetteSave& save) {
    switch (save.file) {
        case FileOutcome::Refused:
            env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                     inWindowLanguage("File %1 %2. Nothing was saved.",
                                                      "Файл %1: %2. Ничего не сохранено.")
                                         .arg(fileName, QString::fromStdString(save.problem)));
            return;
        case FileOutcome::CannotCreate:
        case FileOutcome::CannotOpen:
            showFileError("Cannot create file %1", "Не удаётся создать файл %1", fileName);
            return;
        case FileOutcome::CannotWrite:
            showFileError("Cannot write file %1", "Не удаётся записать файл %1", fileName);
            return;
        case FileOutcome::Done:
            break;
    }
    // Reached with the file side in order, so what failed here is reading the cassette.
    if (save.status != LinkStatus::Ok) {
        // The file of that name was left as it was; what was read may help to salvage a failing
        // cassette.
        if (!save.partialPath.empty()) {
            // The first percent sign is followed by a space, so it stays as text: with 12 zones
            // read the line begins "% 12 zones read". The path goes in last, so percent signs in
            // it are left alone.
            appendMemoLine(toCp1251(inWindowLanguage("% %1 zones read are kept in %2",
                                                     "% %1 прочитанных зон сохранены в %2")
                                        .arg(save.zonesRead)
                                        .arg(QFile::decodeName(save.partialPath.c_str()))));
        }
        ShowLinkError(save.status);
        return;
    }
    if (!save.writtenPath.empty()) {
        appendMemoLine(toCp1251(writtenToFileLine(fileName, russianShown())));
    }
}

// The read-only check comes first, so the operator is not asked about edits or files for a command
// that cannot run.
void TForm1::btnALLwrClick() {
    if (refuseReadOnlyImage()) {
        return;
    }
    if (!mayDiscardEdits()) {
        return;
    }
    if (!env_.dialogs.askYesNo(this, boxTitle(BoxTitle::Question),
                               inWindowLanguage("Replace all data? ", "Заменить все данные?"))) {
        return;
    }
    if (!chooseFile(OpenD, FileKind::CassetteImage, false)) {
        return;
    }
    // The image is read and checked before the cassette is touched: a missing or short file must
    // not leave the cassette half restored.
    onWorker([this, path = localFilePath(OpenD.fileName)](
                 CommandReporter&) { return controller_.planRestore(path); },
             [this, fileName = OpenD.fileName](RestorePlan plan) {
                 // Shared ownership lets the closure that writes the cassette keep the image after
                 // confirmRestore has returned.
                 confirmRestore(fileName, std::make_shared<RestorePlan>(std::move(plan)));
             });
}

// Runs once the plan is back from the worker, and starts a second worker job if the operator
// agrees.
void TForm1::confirmRestore(const QString& fileName, const std::shared_ptr<RestorePlan>& plan) {
    const ImageRead& read = plan->read;
    if (read.file != FileOutcome::Done) {
        showFileError("Cannot open file %1", "Не удаётся открыть файл %1", fileName);
        return;
    }
    // The file was opened but gave no image; read.reason says why. This must stay ahead of the
    // code below, which dereferences read.image.
    if (!read.image) {
        env_.dialogs.showMessage(
            this, MessageKind::Error, applicationTitle(),
            inWindowLanguage("File %1 %2. Nothing was written to the cassette.",
                             "Файл %1: %2. На кассету ничего не записано.")
                .arg(fileName, QString::fromStdString(read.reason)));
        return;
    }
    // The second question names what the cassette would hold, and what is wrong with the file.
    const RestoreQuestion question = restoreQuestion(*this, fileName, *read.image, plan->review);
    if (!env_.dialogs.askYesNoWithDetails(this, boxTitle(BoxTitle::Question), question.text,
                                          question.details)) {
        return;
    }
    // The closure holds its own copy of the shared pointer, so the image stays alive while the
    // zones are written.
    onWorker(
        [this, plan](CommandReporter& reporter) {
            return controller_.restoreCassette(*plan->read.image, reporter);
        },
        [this](const CassetteWrite& write) { showCassetteWrite(write); });
}

// Passes the same guards as a restore, but one question is enough, as there is no file to examine.
void TForm1::btnALLcleaClick() {
    if (refuseReadOnlyImage()) {
        return;
    }
    if (!mayDiscardEdits()) {
        return;
    }
    if (!env_.dialogs.askYesNo(this, boxTitle(BoxTitle::Question),
                               inWindowLanguage("All data will be lost. Continue?",
                                                "Все данные будут потеряны. Продолжить?"))) {
        return;
    }
    // The outcome has the same type as a restore's, so both end in showCassetteWrite.
    onWorker([this](CommandReporter& reporter) { return controller_.formatCassette(reporter); },
             [this](const CassetteWrite& write) { showCassetteWrite(write); });
}

}  // namespace zmu
