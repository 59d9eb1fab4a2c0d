// The zone commands: choosing the current zone in the zone list, reading a zone into the text area
// and writing the text area's program into a zone under a name.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <string>
#include <vector>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "codec/zone_decoder.h"
#include "layout/memory_map.h"
#include "storage/zone_name.h"

namespace zmu {

namespace {

// The tooltip shows the name as typed: a raw string would be guessed as rich text.
QString plainTooltip(const std::string& cp1251Name) {
    return cp1251Name.empty() ? QString() : Qt::convertFromPlainText(fromCp1251(cp1251Name));
}

}  // namespace

void TForm1::TABClick() {
    const int row = selectedRow();
    currentZone = row - 1;
    TAB->setToolTip(plainTooltip(zoneNames()[currentZone]));
    clearMemo();
}

void TForm1::TABSelectCell(int /*column*/, int /*row*/, bool& canSelect) {
    // Taken from the row that is still selected; the click that follows the move sets the new one.
    currentZone = selectedRow() - 1;
    TAB->setToolTip(plainTooltip(zoneNames()[currentZone]));
    canSelect = true;
}

void TForm1::TABDblClick() {
    currentZone = selectedRow() - 1;
    TAB->setToolTip(plainTooltip(zoneNames()[currentZone]));
    btnKrdClick();
}

void TForm1::btnKrdClick() {
    if (!mayDiscardEdits()) {
        return;
    }
    const int zone = currentZone;
    const DecodeView view = view_pusto->isChecked() ? DecodeView::AllFrames : DecodeView::Sentences;
    const LinkStatus status =
        onWorker([&](CommandReporter& reporter) { return session.readZone(zone, view, reporter); });
    if (status != LinkStatus::Ok) {
        ShowLinkError(status);
    }
    // Show the program from its first line, also when the read failed and the old text stays.
    mtext->setFocus();
    QTextCursor cursor = mtext->textCursor();
    cursor.movePosition(QTextCursor::Start);
    mtext->setTextCursor(cursor);
    mtext->ensureCursorVisible();
}

QString TForm1::nameProblem(const QString& name) const {
    if (!controlCharactersIn(name.toStdString()).empty()) {
        return QStringLiteral(
            "A program name may not hold line ends, tabs or other control "
            "characters.");
    }
    const QString missing = charactersOutsideCp1251(name);
    if (!missing.isEmpty()) {
        return QStringLiteral("The cassette cannot store these characters of the name: %1")
            .arg(missing);
    }
    return {};
}

QString TForm1::askZoneName(const QString& offered) {
    for (;;) {
        // Cancel gives the offered name back, which is always one the cassette can keep.
        const QString chosen =
            env_.dialogs.inputBox(this, QStringLiteral("   Name programm"), offered, 255);
        const QString problem = nameProblem(chosen);
        if (problem.isEmpty()) {
            const std::string bytes = toCp1251(chosen);
            if (bytes.size() > kCatalogNameBytes) {
                env_.dialogs.showMessage(
                    this, MessageKind::Plain, applicationTitle(),
                    QStringLiteral("The cassette keeps the first %1 characters of the name: %2")
                        .arg(kCatalogNameBytes)
                        .arg(fromCp1251(bytes.substr(0, kCatalogNameBytes))));
            }
            return chosen;
        }
        env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(), problem);
    }
}

bool TForm1::textCanBeStored() {
    const QString missing = charactersOutsideCp1251(mtext->toPlainText());
    if (missing.isEmpty()) {
        return true;
    }
    env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                             QStringLiteral("The text holds characters that Windows-1251 cannot "
                                            "store: %1. Nothing was written.")
                                 .arg(missing));
    return false;
}

void TForm1::btnKwrClick() {
    if (refuseReadOnlyImage()) {
        return;
    }
    if (namesUnknown_) {
        // The catalog is written whole: the other zones' names must be known first.
        ReadCatalog();
        if (namesUnknown_) {
            return;
        }
    }
    if (!textCanBeStored()) {
        return;
    }
    const int zone = currentZone;
    const std::vector<std::string> program = memoLines();
    const ZoneWrite write = onWorker(
        [&](CommandReporter& reporter) { return session.writeZone(zone, program, reporter); });
    mtextTag = write.step == ZoneWriteStep::NotParsed ? 1 : 0;
    switch (write.step) {
        case ZoneWriteStep::LinkNotReady:
        case ZoneWriteStep::ZoneNotWritten:
            ShowLinkError(write.status);
            return;
        case ZoneWriteStep::NotParsed:
            return;
        case ZoneWriteStep::ZoneWritten:
            unsavedEdits_ = false;  // the text is in the zone now
            break;
    }

    // The zone's data are on the cassette; its name goes there with the catalog below. Without a
    // file chosen since the last write, the zone keeps its name unless the operator types another.
    const int nameIndex = selectedRow() - 1;
    ZoneNames names = zoneNames();
    QString offered = fromCp1251(names[nameIndex]);
    if (!OpenD.fileName.isEmpty()) {
        offered = fromCp1251(zoneNameFromFileName(toCp1251(OpenD.fileName)));
    }
    if (!nameProblem(offered).isEmpty()) {
        offered.clear();  // a name the cassette cannot keep is not offered
    }
    names[nameIndex] = toCp1251(offered);
    setZoneNames(names);

    names[nameIndex] = toCp1251(askZoneName(offered));
    setZoneNames(names);

    // The next write offers an empty name unless a file is chosen again.
    OpenD.fileName.clear();
    const LinkStatus catalog = onWorker(
        [&](CommandReporter& reporter) { return session.finishZoneWrite(names, reporter); });
    if (catalog != LinkStatus::Ok) {
        ShowLinkError(catalog);
    }
}

}  // namespace zmu
