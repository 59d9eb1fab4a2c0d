// What the window keeps between runs in the user's settings: the folder the file dialogs open in
// and the text area's zoom.
#pragma once

#include <QString>

namespace zmu {

// The folder used last, when it still exists; otherwise the user's home folder.
QString lastUsedFolder();
void rememberLastUsedFolder(const QString& folder);

// The font size of the text area in pixels as last chosen; 0 when none was kept.
int lastTextPixelSize();
void rememberTextPixelSize(int pixelSize);

// Whether a restore and a format read the whole cassette back, as last chosen; false at first.
bool lastReadBackWholeCassette();
void rememberReadBackWholeCassette(bool readBack);

}  // namespace zmu
