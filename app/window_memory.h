// SPDX-License-Identifier: GPL-3.0-or-later
// What the window keeps between runs in the user's settings: the folder the file dialogs open in,
// the text area's zoom and the window's language.
#pragma once

#include <QString>

namespace zmu {

// The folder used last, when it still exists; otherwise the user's home folder.
QString lastUsedFolder();
void rememberLastUsedFolder(const QString& folder);

// The font size of the text area in pixels as last chosen; 0 when none was kept.
int lastTextPixelSize();
void rememberTextPixelSize(int pixelSize);

// Whether the operator last chose the Russian captions; false when no choice was kept.
bool lastLanguageRussian();
void rememberLanguageRussian(bool russian);
// Whether a restore and a format read the whole cassette back, as last chosen; false at first.
bool lastReadBackWholeCassette();
void rememberReadBackWholeCassette(bool readBack);

// Whether the commands record what they read and write in the program archive; true at first.
bool archiveRecordingOn();
void rememberArchiveRecording(bool on);
// The program archive's folder as chosen; at first "ZMU archive" in the user's documents folder.
QString archiveFolder();
void rememberArchiveFolder(const QString& folder);

}  // namespace zmu
