// SPDX-License-Identifier: GPL-3.0-or-later
// The text file commands: save the text area to a program text file, and load one into the text
// area and check it with the parser.
#include <QPlainTextEdit>
#include <string>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "app/written_file_line.h"

namespace zmu {

void TForm1::btnKsaveClick() {
    SaveD.fileName = QString::fromStdString(controller_.offeredTextFileName());
    if (!textCanBeStored() || !chooseFile(SaveD, FileKind::ProgramText, true)) {
        return;
    }
    onWorker([this, path = localFilePath(SaveD.fileName), text = memoText()](
                 CommandReporter&) { return controller_.saveProgramFile(path, text); },
             [this, fileName = SaveD.fileName](FileOutcome saved) {
                 if (saved == FileOutcome::Done) {
                     textArea_->markSaved();
                     // Where the text went, as the whole-cassette commands say where theirs went.
                     appendMemoLine(toCp1251(writtenToFileLine(fileName, russianShown())));
                 } else if (saved == FileOutcome::CannotCreate) {
                     showFileError("Cannot create file %1", "Не удаётся создать файл %1", fileName);
                 } else {
                     // A full disk shows only here: the text must never seem saved when it is not.
                     showFileError("Cannot write file %1", "Не удаётся записать файл %1", fileName);
                 }
             });
}

void TForm1::btnKloadClick() {
    if (!mayDiscardEdits()) {
        return;
    }
    if (!chooseFile(OpenD, FileKind::ProgramText, false)) {
        return;
    }
    mtextTag = 0;
    onWorker(
        [this, path = localFilePath(OpenD.fileName)](CommandReporter& reporter) {
            return controller_.loadProgramFile(path, reporter);
        },
        [this, fileName = OpenD.fileName](const TextLoad& load) {
            if (load.file == FileOutcome::Refused) {
                env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                                         inWindowLanguage("File %1 %2. Nothing was loaded.",
                                                          "Файл %1: %2. Ничего не загружено.")
                                             .arg(fileName, QString::fromStdString(load.problem)));
                return;
            }
            if (load.file != FileOutcome::Done) {
                showFileError("Cannot open file %1", "Не удаётся открыть файл %1", fileName);
                return;
            }
            mtextTag = load.parsed ? 0 : 1;
        });
}

}  // namespace zmu
