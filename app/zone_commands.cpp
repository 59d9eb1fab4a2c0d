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
    const int zone = currentZone;
    const DecodeView view = view_pusto->isChecked() ? DecodeView::AllFrames : DecodeView::Sentences;
    const LinkStatus status = onWorker(
        [&](CommandReporter& reporter) { return session.readZone(zone, view, reporter); });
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

void TForm1::btnKwrClick() {
    if (namesUnknown_) {
        // The catalog is written whole: the other zones' names must be known first.
        ReadCatalog();
        if (namesUnknown_) {
            return;
        }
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
            break;
    }

    // The zone's data are on the cassette; its name goes there with the catalog below.
    const int nameIndex = selectedRow() - 1;
    ZoneNames names = zoneNames();
    names[nameIndex] = zoneNameFromFileName(toCp1251(OpenD.fileName));
    setZoneNames(names);

    const QString chosen = env_.dialogs.inputBox(this, QStringLiteral("   Name programm"),
                                                 fromCp1251(names[nameIndex]), 255);
    names[nameIndex] = toCp1251(chosen);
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
