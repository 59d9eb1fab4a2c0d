// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace zmu {

namespace {

const QString kLastFolderKey = QStringLiteral("files/lastFolder");
const QString kTextPixelSizeKey = QStringLiteral("editor/textPixelSize");
const QString kLanguageKey = QStringLiteral("window/language");
const QString kRussian = QStringLiteral("ru");
const QString kEnglish = QStringLiteral("en");
const QString kReadBackWholeCassetteKey = QStringLiteral("cassette/readBackWholeCassette");
const QString kArchiveRecordingKey = QStringLiteral("archive/recording");
const QString kArchiveFolderKey = QStringLiteral("archive/folder");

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

int lastTextPixelSize() {
    bool valid = false;
    const int size = settings().value(kTextPixelSizeKey).toInt(&valid);
    return valid ? size : 0;
}

void rememberTextPixelSize(int pixelSize) {
    settings().setValue(kTextPixelSizeKey, pixelSize);
}

bool lastLanguageRussian() {
    return settings().value(kLanguageKey).toString() == kRussian;
}

void rememberLanguageRussian(bool russian) {
    settings().setValue(kLanguageKey, russian ? kRussian : kEnglish);
}

bool lastReadBackWholeCassette() {
    return settings().value(kReadBackWholeCassetteKey, false).toBool();
}

void rememberReadBackWholeCassette(bool readBack) {
    settings().setValue(kReadBackWholeCassetteKey, readBack);
}

bool archiveRecordingOn() {
    return settings().value(kArchiveRecordingKey, true).toBool();
}

void rememberArchiveRecording(bool on) {
    settings().setValue(kArchiveRecordingKey, on);
}

QString archiveFolder() {
    const QString chosen = settings().value(kArchiveFolderKey).toString();
    if (!chosen.isEmpty()) {
        return chosen;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("ZMU archive"));
}

void rememberArchiveFolder(const QString& folder) {
    settings().setValue(kArchiveFolderKey, folder);
}

}  // namespace zmu
