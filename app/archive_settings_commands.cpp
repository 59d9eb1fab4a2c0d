// SPDX-License-Identifier: GPL-3.0-or-later
// The program archive's settings in the zone list's menu: whether the commands record what they
// read and write, and the folder the archive is kept in (a network folder may be shared by every
// PC of the workshop). Both take effect at once and are kept for the next run.
#include <QAction>
#include <QDir>
#include <QMenu>

#include "app/Uglob.h"
#include "storage/utf8_path.h"

namespace zmu {

void TForm1::wireArchiveSettings() {
    actArchiveRecording = new QAction(this);
    actArchiveRecording->setObjectName(QStringLiteral("actArchiveRecording"));
    actArchiveRecording->setCheckable(true);
    actArchiveRecording->setChecked(settings_.archiveRecording);
    connect(actArchiveRecording, &QAction::toggled, this, [this](bool recording) {
        settings_.archiveRecording = recording;
        keepSettings();
        useArchive();
    });
    actArchiveFolder = new QAction(this);
    actArchiveFolder->setObjectName(QStringLiteral("actArchiveFolder"));
    connect(actArchiveFolder, &QAction::triggered, this,
            [this] { runCommand([this] { archiveFolderClick(); }); });
}

void TForm1::addArchiveSettings(QMenu& menu) {
    actArchiveRecording->setText(
        inWindowLanguage("Keep programs in the archive", "Сохранять программы в архиве"));
    actArchiveFolder->setText(inWindowLanguage("Archive folder\u2026", "Папка архива\u2026"));
    // The demo's archive is a throw-away folder of its own.
    actArchiveFolder->setEnabled(env_.openArchive && !env_.demo);
    actArchiveRecording->setEnabled(static_cast<bool>(env_.openArchive));
    // The folder in use: the demo's own rather than the settings' one.
    const QString inUse = archive_.archive
                              ? QString::fromStdString(utf8FromPath(archive_.archive->folder()))
                              : settings_.archiveFolder;
    actArchiveFolder->setToolTip(QDir::toNativeSeparators(inUse));
    menu.setToolTipsVisible(true);
    menu.addAction(actArchiveRecording);
    menu.addAction(actArchiveFolder);
}

void TForm1::archiveFolderClick() {
    FileDialogState state;
    state.initialDir = settings_.archiveFolder;
    if (!env_.dialogs.runFolderDialog(this, state)) {
        return;
    }
    const QString chosen = QDir::cleanPath(QDir::fromNativeSeparators(state.fileName));
    // Asked now rather than at the next record, which would only warn.
    if (chosen.isEmpty() || !QDir().mkpath(chosen)) {
        env_.dialogs.showMessage(
            this, MessageKind::Error, applicationTitle(),
            inWindowLanguage("The folder %1 cannot be made. The archive stays in %2.",
                             "Не удаётся создать папку %1. Архив остаётся в %2.")
                .arg(QDir::toNativeSeparators(state.fileName),
                     QDir::toNativeSeparators(settings_.archiveFolder)));
        return;
    }
    settings_.archiveFolder = chosen;
    keepSettings();
    useArchive();
}

void TForm1::useArchive() {
    if (history_) {
        history_->close();  // it shows the archive being left
    }
    archive_ = env_.openArchive
                   ? env_.openArchive(settings_.archiveFolder, settings_.archiveRecording)
                   : WindowArchive{};
    controller_.setArchiveRecorder(archive_.recorder.get(), archiveWhere());
}

std::string TForm1::archiveWhere() const {
    // An image file is named by its path in the records.
    return env_.image ? env_.image->path.toStdString() : "cassette";
}

}  // namespace zmu
