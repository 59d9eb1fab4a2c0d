// The folder the file dialogs open in, kept between runs in the user's settings.
#pragma once

#include <QString>

namespace zmu {

// The folder used last, when it still exists; otherwise the user's home folder.
QString lastUsedFolder();
void rememberLastUsedFolder(const QString& folder);

}  // namespace zmu
