// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_archive.h"

#include <filesystem>
#include <string_view>

#include "storage/utf8_path.h"

namespace zmu {

namespace {

std::filesystem::path pathOf(const QString& folder) {
    // The bytes get a name because the string_view only borrows them: they must outlive the
    // conversion to a path.
    const QByteArray utf8 = folder.toUtf8();
    return pathFromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace

WindowArchive openArchiveFolder(const QString& folder, bool recording,
                                const RecorderIdentity& identity, const QString& cacheFolder,
                                const FolderArchiveRecorder::UtcClock& clock) {
    WindowArchive opened;
    // No folder means no recorder either, even with recording on, so a recorder never comes
    // without an archive.
    if (folder.isEmpty()) {
        return opened;
    }
    const std::filesystem::path archiveFolder = pathOf(folder);
    opened.archive = std::make_shared<archive::ProgramArchive>(
        archiveFolder, cacheFolder.isEmpty()
                           ? std::filesystem::path()
                           : archive::localIndexFolder(pathOf(cacheFolder), archiveFolder));
    if (recording) {
        // The recorder is handed the same archive object that the result carries, not a second one
        // opened on the folder.
        opened.recorder = std::make_shared<FolderArchiveRecorder>(opened.archive, identity, clock);
    }
    return opened;
}

}  // namespace zmu
