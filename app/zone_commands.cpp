// The zone commands: choosing the current zone in the zone list, reading a zone into the text area
// and writing the text area's program into a zone under a name; with the codec operations they use.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <string>
#include <vector>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "codec/program_parser.h"
#include "codec/zone_decoder.h"
#include "link/status.h"
#include "storage/memory_map.h"
#include "storage/zone_image.h"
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
    const int status =
        usb.ReadBlocks(zoneFirstBlock(currentZone), kZoneBlocks, buffers.transferBytes());
    if (status != kStatusOk) {
        ShowLinkError();
    } else {
        clearMemo();
        mtext->repaint();
        DecodeZone(kZoneFrames, 0);
    }
    // Show the program from its first line, also when the read failed and the old text stays.
    mtext->setFocus();
    QTextCursor cursor = mtext->textCursor();
    cursor.movePosition(QTextCursor::Start);
    mtext->setTextCursor(cursor);
    mtext->ensureCursorVisible();
}

void TForm1::btnKwrClick() {
    if (usb.QueryStatus() != kStatusOk) {
        ShowLinkError();
        return;
    }
    if (!ParseProgramText()) {
        appendMemoLine(kSaveNotPossibleLine);
        return;
    }
    assembleZoneImage(buffers);
    if (usb.WriteBlocks(zoneFirstBlock(currentZone), kZoneBlocks, buffers.transferBytes()) !=
        kStatusOk) {
        ShowLinkError();
        return;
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
    WriteCatalog();
    appendMemoLine(kOkLine);
}

void TForm1::DecodeZone(int frameCount, int slot) {
    const DecodeView view = view_pusto->isChecked() ? DecodeView::AllFrames : DecodeView::Sentences;
    appendMemoLines(decodeZone(buffers.run(), frameCount, slot, view));
}

bool TForm1::ZoneChecksum(int start) {
    return buffers.ZoneChecksum(start);
}

bool TForm1::ParseProgramText() {
    std::vector<std::string> errorLines;
    mtextTag = 0;
    bool parsed = false;
    try {
        parsed = parseProgramText(memoLines(), buffers.parse(), errorLines);
    } catch (...) {
        // The marks made before a bad frame number still belong in the text area.
        if (!errorLines.empty()) {
            appendMemoLines(errorLines);
            mtextTag = 1;
        }
        throw;
    }
    if (!errorLines.empty()) {
        appendMemoLines(errorLines);
        mtextTag = 1;
    }
    return parsed && mtextTag == 0;
}

}  // namespace zmu
