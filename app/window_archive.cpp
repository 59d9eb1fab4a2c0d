// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_archive.h"

#include <string_view>

#include "storage/utf8_path.h"

namespace zmu {

WindowArchive openArchiveFolder(const QString& folder, bool recording,
                                const RecorderIdentity& identity,
                                const FolderArchiveRecorder::UtcClock& clock) {
    WindowArchive opened;
    if (folder.isEmpty()) {
        return opened;
    }
    const QByteArray utf8 = folder.toUtf8();
    opened.archive = std::make_shared<archive::ProgramArchive>(
        pathFromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))));
    if (recording) {
        opened.recorder = std::make_shared<FolderArchiveRecorder>(opened.archive, identity, clock);
    }
    return opened;
}

}  // namespace zmu
