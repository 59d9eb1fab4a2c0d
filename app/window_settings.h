// SPDX-License-Identifier: GPL-3.0-or-later
// What the window keeps between runs: where each kind of file was last opened or saved, the text
// area's zoom, the language, the read-back choice of the whole-cassette writes and the archive.
#pragma once

#include <QString>

#include "app/diagnostic_texts.h"

namespace zmu {

// The kinds of file the window's dialogs open and save; each remembers its own last file.
enum class FileKind {
    ProgramText,    // a program's text, *.TXT
    CassetteImage,  // a whole cassette, *.zmu
};

struct RememberedFile {
    QString folder;  // the folder a dialog for this kind opens in
    QString file;    // the file chosen last, offered by the next open dialog; empty at first
};

struct WindowSettings {
    RememberedFile programText;
    RememberedFile cassetteImage;
    // The text area's font size in pixels; 0: the standard size.
    int textPixelSize = 0;
    TextLanguage language = TextLanguage::English;
    // Whether a restore and a format read the whole cassette back.
    bool readBackWholeCassette = false;
    // Whether the commands record what they read and write in the program archive, and its folder
    // (at first "ZMU archive" in the user's documents folder).
    bool archiveRecording = true;
    QString archiveFolder;

    RememberedFile& files(FileKind kind) {
        return kind == FileKind::CassetteImage ? cassetteImage : programText;
    }
    const RememberedFile& files(FileKind kind) const {
        return kind == FileKind::CassetteImage ? cassetteImage : programText;
    }
};

}  // namespace zmu
