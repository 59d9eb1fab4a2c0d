// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace zmu {

namespace {

// Kept by earlier versions for both kinds of file: the start of each kind not yet kept.
const QString kSharedFolderKey = QStringLiteral("files/lastFolder");
// Each kind of file has a folder key and a file key of its own. The strings are what finds the
// values of an earlier run: under a changed key the old value is simply not found and the default
// applies.
const QString kTextFolderKey = QStringLiteral("files/programText/folder");
const QString kTextFileKey = QStringLiteral("files/programText/file");
const QString kImageFolderKey = QStringLiteral("files/cassetteImage/folder");
const QString kImageFileKey = QStringLiteral("files/cassetteImage/file");
const QString kTextPixelSizeKey = QStringLiteral("editor/textPixelSize");
const QString kLanguageKey = QStringLiteral("window/language");
const QString kRussian = QStringLiteral("ru");
const QString kEnglish = QStringLiteral("en");
const QString kReadBackWholeCassetteKey = QStringLiteral("cassette/readBackWholeCassette");
const QString kArchiveRecordingKey = QStringLiteral("archive/recording");
const QString kArchiveFolderKey = QStringLiteral("archive/folder");

// Loading and saving both open the store here, so they meet in the same place. The object is
// returned without a copy, and its destructor writes out changes still pending.
QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zmu"),
                     QStringLiteral("zmu"));
}

// The shared folder stands in only when the kind's own key is absent. A key that is present but
// holds an empty string leads to the home folder instead.
RememberedFile keptFile(const QSettings& settings, const QString& folderKey,
                        const QString& fileKey) {
    RememberedFile kept;
    kept.folder = settings.value(folderKey, settings.value(kSharedFolderKey)).toString();
    if (kept.folder.isEmpty() || !QFileInfo(kept.folder).isDir()) {
        kept.folder = QDir::homePath();
    }
    kept.file = settings.value(fileKey).toString();
    // Folder and file are checked separately: a file that is gone is dropped while its folder
    // stays. A path that now names a folder is dropped too.
    if (!kept.file.isEmpty() && !QFileInfo(kept.file).isFile()) {
        kept.file.clear();
    }
    return kept;
}

}  // namespace

WindowSettings loadWindowSettings() {
    const QSettings settings = store();
    WindowSettings kept;
    kept.programText = keptFile(settings, kTextFolderKey, kTextFileKey);
    kept.cassetteImage = keptFile(settings, kImageFolderKey, kImageFileKey);
    bool valid = false;
    // A missing or non-numeric value leaves valid false and gives 0, the standard size.
    const int size = settings.value(kTextPixelSizeKey).toInt(&valid);
    kept.textPixelSize = valid ? size : 0;
    // Only an exact "ru" selects Russian; a missing or unknown value gives English.
    kept.language = settings.value(kLanguageKey).toString() == kRussian ? TextLanguage::Russian
                                                                        : TextLanguage::English;
    // These defaults replace the initial values in WindowSettings when a key is missing, so the
    // two places have to agree.
    kept.readBackWholeCassette = settings.value(kReadBackWholeCassetteKey, false).toBool();
    kept.archiveRecording = settings.value(kArchiveRecordingKey, true).toBool();
    kept.archiveFolder = settings.value(kArchiveFolderKey).toString();
    // An empty stored folder counts as none chosen. Unlike the dialog folders, this one is not
    // tested for existence.
    if (kept.archiveFolder.isEmpty()) {
        kept.archiveFolder =
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .filePath(QStringLiteral("ZMU archive"));
    }
    return kept;
}

// Writes both folder keys, even when only one kind was used, so keptFile no longer falls back to
// the shared folder after the first save.
void saveWindowSettings(const WindowSettings& kept) {
    QSettings settings = store();
    settings.setValue(kTextFolderKey, kept.programText.folder);
    settings.setValue(kTextFileKey, kept.programText.file);
    settings.setValue(kImageFolderKey, kept.cassetteImage.folder);
    settings.setValue(kImageFileKey, kept.cassetteImage.file);
    settings.setValue(kTextPixelSizeKey, kept.textPixelSize);
    settings.setValue(kLanguageKey, kept.language == TextLanguage::Russian ? kRussian : kEnglish);
    settings.setValue(kReadBackWholeCassetteKey, kept.readBackWholeCassette);
    settings.setValue(kArchiveRecordingKey, kept.archiveRecording);
    settings.setValue(kArchiveFolderKey, kept.archiveFolder);
}

}  // namespace zmu
