// SPDX-License-Identifier: GPL-3.0-or-later
// The read-back of writes as the window reports it, the comparisons of the cassette with an image
// file and of the text area with a text file, and the zone states in the zone list.
#include <QAction>
#include <QBrush>
#include <QColor>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "app/Uglob.h"
#include "app/box_fit.h"
#include "app/command_text.h"
#include "app/program_diff_view.h"
#include "codec/zone_decoder.h"
#include "layout/memory_map.h"
#include "storage/text_file.h"
#include "storage/zone_name.h"

namespace zmu {

namespace {

// The zone list's marks for what a zone holds: the columns and their texts stay as they are.

QString numbers(const std::vector<int>& list) {
    return QString::fromStdString(numberRanges(list));
}

// Decodes a whole zone of an image into lines of text. Both sides of a zone's diff come through
// here with the same view, so the way of decoding adds no differences of its own.
std::vector<std::string> programText(const CassetteImage& image, int zone) {
    return decodeZone(image.zone(zone), kZoneFrames, 0, DecodeView::Sentences);
}

}  // namespace

// Creates the menu's actions and connects them. They get no texts here: showCompareMenu sets those
// each time the menu opens.
void TForm1::wireCompareCommands() {
    actCompareImage = new QAction(this);
    actCompareImage->setObjectName(QStringLiteral("actCompareImage"));
    actCompareFile = new QAction(this);
    actCompareFile->setObjectName(QStringLiteral("actCompareFile"));
    actReadBackWholeCassette = new QAction(this);
    actReadBackWholeCassette->setObjectName(QStringLiteral("actReadBackWholeCassette"));
    actReadBackWholeCassette->setCheckable(true);
    // Set before toggled is connected below, so restoring the stored choice does not run the
    // handler and write the settings again. For the same reason the controller has to be told of
    // the choice separately.
    actReadBackWholeCassette->setChecked(settings_.readBackWholeCassette);
    controller_.setWholeCassetteReadBack(settings_.readBackWholeCassette ? ReadBack::Verify
                                                                         : ReadBack::No);
    // The handler goes through runCommand because it starts device work: what follows the job is
    // then a later step of the same command.
    connect(actCompareImage, &QAction::triggered, this,
            [this] { runCommand([this] { compareWithImageClick(); }); });
    connect(actCompareFile, &QAction::triggered, this,
            [this] { runCommand([this] { compareWithFileClick(); }); });
    connect(actReadBackWholeCassette, &QAction::toggled, this, [this](bool readBack) {
        // The menu opens only between commands, when the controller may be changed.
        controller_.setWholeCassetteReadBack(readBack ? ReadBack::Verify : ReadBack::No);
        settings_.readBackWholeCassette = readBack;
        keepSettings();
    });
    // With this policy the list emits customContextMenuRequested instead of handling the menu
    // event itself.
    TAB->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TAB, &QWidget::customContextMenuRequested, this, &TForm1::showCompareMenu);
}

void TForm1::showCompareMenu(const QPoint& position) {
    if (busy()) {
        return;
    }
    // The texts are set at every opening, so they follow the window's current language without the
    // actions being made again.
    actCompareImage->setText(
        inWindowLanguage("Compare with image\u2026", "Сравнить с образом\u2026"));
    actCompareFile->setText(
        inWindowLanguage("Compare text with file\u2026", "Сравнить текст с файлом\u2026"));
    actReadBackWholeCassette->setText(
        inWindowLanguage("Verify restore and format", "Проверять восстановление и форматирование"));
    // The menu lives on the stack and exec returns when it closes. The three actions added below
    // belong to the window, so they outlast the menu and keep their connections and the check
    // mark.
    QMenu menu(this);
    addZoneWrite(menu, position);
    addHistory(menu);
    menu.addAction(actCompareImage);
    menu.addAction(actCompareFile);
    menu.addSeparator();
    menu.addAction(actReadBackWholeCassette);
    addArchiveSettings(menu);
    addLinkDiagnostics(menu);
    // For a scrolling widget the requested position is in the viewport's coordinates, so it is
    // mapped from the viewport and not from the widget, whose frame and headers would shift the
    // menu.
    menu.exec(TAB->viewport()->mapToGlobal(position));
}

// --- Read-back
// ------------------------------------------------------------------------------------

QString TForm1::zoneMismatchText(const ZoneMismatch& mismatch) const {
    // Builds one phrase for a zone: the blocks are named in every case, the frames and the words
    // after them when they differ too. It has no full stop, since the callers put it in brackets
    // or on a line of its own.
    QString text = inWindowLanguage("zone %1: blocks %2", "зона %1: блоки %2")
                       .arg(zoneLabel(mismatch.zone))
                       .arg(numbers(mismatch.blocks));
    if (!mismatch.frames.empty()) {
        text += inWindowLanguage("; frames %1", "; кадры %1").arg(numbers(mismatch.frames));
    }
    if (mismatch.wordsAfterFrames) {
        text += inWindowLanguage("; the checksum and the words after it",
                                 "; контрольная сумма и слова за ней");
    }
    return text;
}

// Opens a box for a completed read-back that found a difference. It returns without one when no
// check was made, when the link failed during the check, or when the zone matched.
void TForm1::showZoneWriteCheck(const ZoneWriteResult& write) {
    // The session's lines say what was found; a zone not as written is also told in a box.
    if (!write.verify || write.verify->status != LinkStatus::Ok || write.verify->verified()) {
        return;
    }
    env_.dialogs.showMessage(
        this, MessageKind::Error, applicationTitle(),
        inWindowLanguage("The zone does not read back as it was written (%1). Its name was not "
                         "written to the catalog; write the zone again.",
                         "Зона считана не так, как записана (%1). Имя в каталог не записано; "
                         "запишите зону ещё раз.")
            .arg(zoneMismatchText(write.verify->mismatch)));
}

void TForm1::showCassetteWrite(const CassetteWrite& write) {
    cassetteChanged_ = true;  // also when it failed part way
    // There is no return after the link error: if the write also carries a check, its differences
    // are still reported below, so two boxes can follow one another.
    if (write.status != LinkStatus::Ok) {
        ShowLinkError(write.status);
    }
    const std::optional<WriteCheck>& check = write.check;
    if (!check || check->clean()) {
        return;
    }
    // One entry for each differing zone and one more for the catalog. Three zones and the catalog
    // make four entries, and four is the number of places the longer message gives.
    QStringList differs;
    for (const ZoneMismatch& zone : check->zones) {
        differs.append(zoneMismatchText(zone));
    }
    if (!check->catalogBlocks.empty()) {
        differs.append(inWindowLanguage("catalog: blocks %1", "каталог: блоки %1")
                           .arg(numbers(check->catalogBlocks)));
    }
    // A list of exactly kItemsShownInText entries still goes into the message itself; one more
    // moves the list to the details.
    if (differs.size() <= kItemsShownInText) {
        env_.dialogs.showMessage(
            this, MessageKind::Error, applicationTitle(),
            inWindowLanguage("The cassette does not read back as it was written:\n%1",
                             "Кассета считана не так, как записана:\n%1")
                .arg(differs.join(QLatin1Char('\n'))));
        return;
    }
    // A line a zone would make the box taller than the screen.
    env_.dialogs.showMessageWithDetails(
        this, MessageKind::Error, applicationTitle(),
        inWindowLanguage("The cassette does not read back as it was written in %1 places; the "
                         "details list them.",
                         "Мест, где кассета считана не так, как записана: %1; их список — в "
                         "подробностях.")
            .arg(differs.size()),
        differs.join(QLatin1Char('\n')));
}

// --- Comparing the cassette with an image --------------------------------------------------------

void TForm1::compareWithImageClick() {
    if (!chooseFile(OpenD, FileKind::CassetteImage, false)) {
        return;
    }
    // The path and the file name are copied here, on the window's thread. The worker therefore
    // does not read OpenD, and the continuation names the file that was compared even if OpenD has
    // changed since.
    onWorker(
        [this, path = localFilePath(OpenD.fileName)](CommandReporter& reporter) {
            // The result is shared rather than passed by value, because the results window needs
            // both images after this command has ended, to show the programs of a zone the
            // operator picks.
            return std::make_shared<ImageCompare>(controller_.compareWithImage(path, reporter));
        },
        [this, fileName = OpenD.fileName](const std::shared_ptr<ImageCompare>& compare) {
            // The order of these tests matters: the file must have been read and have given an
            // image before the comparison is looked at, and its status must be Ok before the
            // differences are shown.
            if (compare->read.file != FileOutcome::Done) {
                showFileError("Cannot open file %1", "Не удаётся открыть файл %1", fileName);
                return;
            }
            if (!compare->read.image) {
                env_.dialogs.showMessage(
                    this, MessageKind::Error, applicationTitle(),
                    inWindowLanguage("File %1 %2. Nothing was compared.",
                                     "Файл %1: %2. Сравнение не выполнено.")
                        .arg(fileName, QString::fromStdString(compare->read.reason)));
                return;
            }
            if (compare->compare->status != LinkStatus::Ok) {
                ShowLinkError(compare->compare->status);
                return;
            }
            showCompareResults(fileName, compare);
        });
}

// Tells in a box that nothing differs, or opens a window with a line for each differing zone. The
// image file is the earlier side and the cassette the later one, in the names here as in the diff
// of a zone.
void TForm1::showCompareResults(const QString& fileName,
                                const std::shared_ptr<ImageCompare>& compare) {
    const CassetteDiff& diff = compare->compare->diff;
    const QString shortName = QFileInfo(fileName).fileName();
    if (diff.same()) {
        env_.dialogs.showMessage(
            this, MessageKind::Plain, applicationTitle(),
            inWindowLanguage("The cassette holds the same as %1.", "На кассете то же, что в %1.")
                .arg(shortName));
        return;
    }
    // The window of an earlier comparison is closed first, so that two lists from different
    // comparisons do not stand side by side.
    if (compareResults_) {
        compareResults_->close();
    }
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("compareResults"));
    // Closing the window deletes it with its list. That also drops the connection made below and
    // the share of the two images its handler holds.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(inWindowLanguage("Cassette and %1", "Кассета и %1").arg(shortName));
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("compareZones"));
    const ZoneNames imageNames = compare->read.image->names();
    const ZoneNames cassetteNames = compare->compare->cassette->names();
    for (const ZoneDifference& difference : diff.zones) {
        // The zone number is itself the index into both name tables.
        const auto index = static_cast<std::size_t>(difference.zone);
        QStringList parts;
        // The name and the program are judged separately, so one line can tell of both. A new name
        // and a program that differs from frame 12 give "name A → B; program changed from frame
        // 12".
        if (difference.nameChanged) {
            parts.append(inWindowLanguage("name %1 \u2192 %2", "имя %1 \u2192 %2")
                             .arg(fromCp1251(escapeControlCharacters(imageNames[index])),
                                  fromCp1251(escapeControlCharacters(cassetteNames[index]))));
        }
        switch (difference.program) {
            // Nothing is added for the program; the line then holds the name change alone.
            case ProgramChange::None:
                break;
            case ProgramChange::Changed:
                parts.append(inWindowLanguage("program changed from frame %1",
                                              "программа изменена с кадра %1")
                                 .arg(difference.firstFrame));
                break;
            case ProgramChange::Emptied:
                parts.append(inWindowLanguage("zone emptied", "зона очищена"));
                break;
            case ProgramChange::Filled:
                parts.append(inWindowLanguage("zone filled", "зона заполнена"));
                break;
            case ProgramChange::OtherWordsOnly:
                parts.append(inWindowLanguage("checksum or other words changed",
                                              "изменены контрольная сумма или другие слова"));
                break;
        }
        // Giving the list as the parent both appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(
            QStringLiteral("%1  %2").arg(zoneLabel(difference.zone)).arg(parts.join("; ")), list);
        // The activation handler reads the zone number back from here, so it need not be parsed
        // out of the text shown.
        item->setData(Qt::UserRole, difference.zone);
    }
    if (diff.catalogOnly) {
        auto* item =
            new QListWidgetItem(inWindowLanguage("catalog: the bytes beside the names differ",
                                                 "каталог: отличаются байты рядом с именами"),
                                list);
        // No zone has this number: it marks the catalog's line, which has no program to show.
        item->setData(Qt::UserRole, -1);
    }
    // Activated by a double click or by Enter.
    connect(list, &QListWidget::itemActivated, this,
            [this, fileName, compare](QListWidgetItem* item) {
                const int zone = item->data(Qt::UserRole).toInt();
                // Zone 0 is a zone like the others; the catalog's -1 fails the test, so activating
                // that line does nothing.
                if (zone >= 0) {
                    showZoneDiff(fileName, *compare, zone);
                }
            });
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(inWindowLanguage("Double-click a zone to see its programs.",
                                                  "Двойной щелчок по зоне покажет программы."),
                                 dialog));
    layout->addWidget(list);
    dialog->resize(520, 360);
    // Remembered so that the next comparison that finds differences can close it.
    compareResults_ = dialog;
    // show returns at once, so the command ends and the window stays open beside the main one
    // while other commands run.
    dialog->show();
}

// Decodes the zone from the two images kept since the comparison. The link is not used, and a
// cassette written meanwhile still appears here as it was when compared.
void TForm1::showZoneDiff(const QString& fileName, const ImageCompare& compare, int zone) {
    const ProgramDiffCaptions captions{
        inWindowLanguage("Zone %1", "Зона %1").arg(zoneLabel(zone)),
        QFileInfo(fileName).fileName(),
        inWindowLanguage("cassette", "кассета"),
        inWindowLanguage("Unified diff", "Единый список отличий"),
    };
    // The captions name the file first and the cassette second, and the two texts must be passed
    // in that same order.
    auto* view = new ProgramDiffView(captions, programText(*compare.read.image, zone),
                                     programText(*compare.compare->cassette, zone), this);
    view->show();
}

// --- Comparing the text with a file
// ---------------------------------------------------------------

void TForm1::compareWithFileClick() {
    if (!chooseFile(OpenD, FileKind::ProgramText, false)) {
        return;
    }
    const ProgramTextFile file = readProgramTextFile(localFilePath(OpenD.fileName));
    // A file that could not be used ends the command here, so its bytes are not compared as though
    // they were the whole text.
    if (file.problem != TextFileProblem::None) {
        env_.dialogs.showMessage(
            this, MessageKind::Error, applicationTitle(),
            inWindowLanguage("File %1 %2. Nothing was compared.",
                             "Файл %1: %2. Сравнение не выполнено.")
                .arg(OpenD.fileName, QString::fromStdString(textFileProblemText(file))));
        return;
    }
    const std::vector<std::string> fileLines = splitTextLines(file.bytes);
    const std::vector<std::string> textLines = memoLines();
    const QString shortName = QFileInfo(OpenD.fileName).fileName();
    // The texts are equal when they have the same number of lines and each pair of lines matches
    // byte for byte.
    if (fileLines == textLines) {
        env_.dialogs.showMessage(
            this, MessageKind::Plain, applicationTitle(),
            inWindowLanguage("The text is the same as %1.", "Текст совпадает с %1.")
                .arg(shortName));
        return;
    }
    const ProgramDiffCaptions captions{
        inWindowLanguage("Text and %1", "Текст и %1").arg(shortName),
        shortName,
        inWindowLanguage("text area", "текст"),
        inWindowLanguage("Unified diff", "Единый список отличий"),
    };
    // The file is the earlier side and the text area the later one, as the captions above have it.
    auto* view = new ProgramDiffView(captions, fileLines, textLines, this);
    view->show();
}

// --- Zone states
// -----------------------------------------------------------------------------------

void TForm1::showZoneStates() {
    // The file is read when the controller has no zone states yet; once it has them, later calls
    // skip the reading. If the file gives no image, the states stay unset and the next call tries
    // again.
    if (env_.image && !controller_.zoneStates()) {
        // A cassette that is an image file: the file tells what its zones hold.
        const ImageRead read = CassetteSession::readCassetteImage(localFilePath(env_.image->path));
        if (read.image) {
            controller_.takeZoneStatesFrom(*read.image);
        }
    }
    // Called whether or not there are states, so the list also takes up changed names or another
    // language.
    zoneList_->showZoneStates(controller_.zoneStates(), controller_.names(), language_);
}

}  // namespace zmu
