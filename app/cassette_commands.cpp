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
#include "storage/image_file.h"
#include "storage/zone_name.h"

namespace zmu {

namespace {

QString zoneLabels(const std::vector<int>& zones) {
    QStringList labels;
    for (const int zone : zones) {
        labels.append(QString::number(zoneLabel(zone)));
    }
    return labels.join(QStringLiteral(", "));
}

// What the restore would write, and what looks wrong about it, as the question to confirm it.
QString restoreQuestion(const QString& fileName, const CassetteImage& image,
                        const ImageReview& review) {
    const ZoneNames names = image.names();
    QString text =
        QStringLiteral("%1 holds %2 programs").arg(fileName).arg(review.programZones.size());
    text += review.programZones.empty() ? QStringLiteral(".") : QStringLiteral(":");
    for (const int zone : review.programZones) {
        text +=
            QStringLiteral("\n%1  %2")
                .arg(zoneLabel(zone))
                .arg(fromCp1251(escapeControlCharacters(names[static_cast<std::size_t>(zone)])));
    }
    if (!review.looksLikeAnImage()) {
        text += QStringLiteral("\n\nThe file does not look like a cassette image:");
        if (!review.zonesWithoutMarks.empty()) {
            text += QStringLiteral("\n- %1 of the 80 zones lack the marks of a zone image")
                        .arg(review.zonesWithoutMarks.size());
        }
        if (!review.namesNotText.empty()) {
            text += QStringLiteral("\n- the names of zones %1 are not text")
                        .arg(zoneLabels(review.namesNotText));
        }
    }
    if (!review.checksumMismatches.empty()) {
        text += QStringLiteral("\n\nThe checksum does not match the program in zones %1.")
                    .arg(zoneLabels(review.checksumMismatches));
    }
    text += QStringLiteral("\n\nWrite it to the cassette, replacing all its data?");
    return text;
}

}  // namespace

void TForm1::btnALLrdClick() {
    if (!mayDiscardEdits()) {
        return;
    }
    const QDate today = env_.clock.today();
    SaveD.fileName =
        QString::fromStdString(defaultImageFileName(today.year(), today.month(), today.day()));
    {
        ImageFilterScope imageFilter(SaveD);
        if (!chooseFile(SaveD, true)) {
            return;
        }
    }
    struct Saving {
        std::optional<CassetteSave> save;
        NamesUnknown namesFailure;
    };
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

void TForm1::showSaveOutcome(const QString& fileName, const CassetteSave& save) {
    switch (save.file) {
        case FileOutcome::Refused:
            env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                     QStringLiteral("File %1 %2. Nothing was saved.")
                                         .arg(fileName, QString::fromStdString(save.problem)));
            return;
        case FileOutcome::CannotCreate:
        case FileOutcome::CannotOpen:
            showFileError("Cannot create file %1", fileName);
            return;
        case FileOutcome::CannotWrite:
            showFileError("Cannot write file %1", fileName);
            return;
        case FileOutcome::Done:
            break;
    }
    if (save.status != LinkStatus::Ok) {
        // The file of that name was left as it was; what was read may help to salvage a failing
        // cassette.
        if (!save.partialPath.empty()) {
            appendMemoLine(toCp1251(QStringLiteral("% %1 zones read are kept in %2")
                                        .arg(save.zonesRead)
                                        .arg(QFile::decodeName(save.partialPath.c_str()))));
        }
        ShowLinkError(save.status);
    }
}

void TForm1::btnALLwrClick() {
    if (refuseReadOnlyImage()) {
        return;
    }
    if (!mayDiscardEdits()) {
        return;
    }
    if (!env_.dialogs.askYesNo(this, QString(), QStringLiteral("Replace all data? "))) {
        return;
    }
    {
        ImageFilterScope imageFilter(OpenD);
        if (!chooseFile(OpenD, false)) {
            return;
        }
    }
    // The image is read and checked before the cassette is touched: a missing or short file must
    // not leave the cassette half restored.
    onWorker([this, path = localFilePath(OpenD.fileName)](
                 CommandReporter&) { return controller_.planRestore(path); },
             [this, fileName = OpenD.fileName](RestorePlan plan) {
                 confirmRestore(fileName, std::make_shared<RestorePlan>(std::move(plan)));
             });
}

void TForm1::confirmRestore(const QString& fileName, const std::shared_ptr<RestorePlan>& plan) {
    const ImageRead& read = plan->read;
    if (read.file != FileOutcome::Done) {
        showFileError("Cannot open file %1", fileName);
        return;
    }
    if (!read.image) {
        env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                 QStringLiteral("File %1 %2. Nothing was written to the cassette.")
                                     .arg(fileName, QString::fromStdString(read.reason)));
        return;
    }
    // The second question names what the cassette would hold, and what is wrong with the file.
    if (!env_.dialogs.askYesNo(this, QString(),
                               restoreQuestion(fileName, *read.image, plan->review))) {
        return;
    }
    onWorker(
        [this, plan](CommandReporter& reporter) {
            return controller_.restoreCassette(*plan->read.image, reporter);
        },
        [this](const CassetteRestore& restore) {
            if (restore.status != LinkStatus::Ok) {
                ShowLinkError(restore.status);
            }
            showWholeCassetteCheck(restore.check);
        });
}

void TForm1::btnALLcleaClick() {
    if (refuseReadOnlyImage()) {
        return;
    }
    if (!mayDiscardEdits()) {
        return;
    }
    if (!env_.dialogs.askYesNo(this, QString(),
                               QStringLiteral("All data will be lost. Continue?"))) {
        return;
    }
    onWorker([this](CommandReporter& reporter) { return controller_.formatCassette(reporter); },
             [this](const CassetteFormat& format) {
                 if (format.status != LinkStatus::Ok) {
                     ShowLinkError(format.status);
                 }
                 showWholeCassetteCheck(format.check);
             });
}

}  // namespace zmu
