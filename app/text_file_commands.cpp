// The text file commands: save the text area to a program text file, and load one into the text
// area and check it with the parser.
#include <QPlainTextEdit>
#include <optional>
#include <string>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "storage/file_io.h"
#include "storage/text_file.h"

namespace zmu {

namespace {

// Appended when a loaded file does not parse: "%¦L¦LT- =+T+¦¦+¦=L !!!" as the 22 Windows-1251
// bytes it has always been (0xA6 is the broken bar).
const std::string kLoadFailedLine =
    "\x25\xA6\x4C\xA6\x4C\x54\x2D\x20\x3D\x2B\x54\x2B\xA6\xA6\x2B\xA6\x3D\x4C\x20\x21\x21\x21";

}  // namespace

void TForm1::btnKsaveClick() {
    SaveD.fileName = fromCp1251(zoneNames()[selectedRow() - 1]);
    if (!env_.dialogs.runSaveDialog(this, SaveD)) {
        return;
    }
    OutputFile file;
    if (!file.create(localFilePath(SaveD.fileName))) {
        env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                 QStringLiteral("Cannot create file %1").arg(SaveD.fileName));
        return;
    }
    file.append(memoText());
    // A full disk shows only here: the text must never seem saved when it is not.
    if (!file.close()) {
        env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                 QStringLiteral("Cannot write file %1").arg(SaveD.fileName));
    }
}

void TForm1::btnKloadClick() {
    if (!env_.dialogs.runOpenDialog(this, OpenD)) {
        return;
    }
    clearMemo();
    mtext->repaint();
    const std::optional<std::string> bytes = readWholeFile(localFilePath(OpenD.fileName));
    if (!bytes) {
        env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                 QStringLiteral("Cannot open file %1").arg(OpenD.fileName));
        return;
    }
    setMemoText(joinTextLines(splitTextLines(*bytes)));
    mtextTag = 0;
    if (!ParseProgramText()) {
        appendMemoLine(kLoadFailedLine);
    }
}

}  // namespace zmu
