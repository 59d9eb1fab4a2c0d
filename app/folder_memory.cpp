/*
 * Keeps one path in the user's native settings. The path is checked when read, not when written,
 * so a folder deleted between runs, or a path that names a file, gives the home folder.
 */
#include "app/folder_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace zmu {

namespace {

const QString kLastFolderKey = QStringLiteral("files/lastFolder");

QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zmu"),
                     QStringLiteral("zmu"));
}

}  // namespace

QString lastUsedFolder() {
    const QString folder = settings().value(kLastFolderKey).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        return folder;
    }
    return QDir::homePath();
}

void rememberLastUsedFolder(const QString& folder) {
    settings().setValue(kLastFolderKey, folder);
}

}  // namespace zmu
