// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recovery_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardPaths>

#include "app/Uglob.h"
#include "app/app_clock.h"
#include "app/dialogs.h"

namespace zmu {

namespace {

// RecoveryKeeper decides when the file is written or removed, and RecoveryFile does the disk work,
// using this heading to recognise its own files. Edits reach the keeper as signals and are written
// after a delay. Two members coordinate this: raising generation_ cancels a keep already
// scheduled, and settled_ holds writes and removals back while an earlier run's text is on offer.
constexpr char kHeading[] = "zmu unsaved text, kept at ";

}  // namespace

RecoveryFile RecoveryFile::inDataFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return RecoveryFile(QDir(folder).filePath(QStringLiteral("unsaved-text.txt")));
}

bool RecoveryFile::keep(const QString& text, const QDateTime& at) const {
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        return false;
    }
    // Written beside the old file and renamed over it: a crash meanwhile leaves the old one.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes =
        QByteArray(kHeading) + at.toString(Qt::ISODate).toUtf8() + '\n' + text.toUtf8();
    // commit() runs only if every byte was accepted; otherwise the temporary file is discarded and
    // the old one stays.
    return file.write(bytes) == bytes.size() && file.commit();
}

std::optional<RecoveredText> RecoveryFile::read() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const qsizetype lineEnd = bytes.indexOf('\n');
    // The first newline ends the heading line, so newlines within the kept text do no harm.
    if (!bytes.startsWith(kHeading) || lineEnd < 0) {
        return std::nullopt;
    }
    // sizeof counts the terminating zero, so one less is the heading's length, where the time
    // begins.
    const qsizetype timeStart = static_cast<qsizetype>(sizeof kHeading - 1);
    RecoveredText recovered;
    recovered.keptAt = QDateTime::fromString(
        QString::fromUtf8(bytes.mid(timeStart, lineEnd - timeStart)), Qt::ISODate);
    recovered.text = QString::fromUtf8(bytes.mid(lineEnd + 1));
    return recovered;
}

void RecoveryFile::remove() const {
    QFile::remove(path_);
}

RecoveryKeeper::RecoveryKeeper(TForm1& window, RecoveryFile file, AppClock& clock,
                               std::chrono::milliseconds delay)
    : QObject(&window), window_(window), file_(std::move(file)), clock_(clock), delay_(delay) {
    // The keeper is the window's child and is deleted with it. A text change that leaves no
    // unsaved edits schedules nothing.
    connect(window.mtext, &QPlainTextEdit::textChanged, this, [this] {
        if (window_.hasUnsavedEdits()) {
            scheduleKeep();
        }
    });
    connect(&window, &TForm1::unsavedEditsChanged, this, [this](bool unsaved) {
        if (unsaved) {
            scheduleKeep();
        } else {
            forget();  // written to a zone or a file, or replaced with the operator's consent
        }
    });
}

void RecoveryKeeper::scheduleKeep() {
    // Each call outdates the one before: with a 2000 ms delay, edits at 0 and 1500 ms cause one
    // write at 3500 ms, as the callback at 2000 ms finds a newer number.
    const unsigned scheduled = ++generation_;
    clock_.after(delay_, this, [this, scheduled] {
        if (scheduled == generation_) {
            keepNow();
        }
    });
}

void RecoveryKeeper::keepNow() {
    // Raised here too, so that a keep still waiting does not write again after this one.
    ++generation_;
    if (!settled_) {
        return;
    }
    if (!window_.hasUnsavedEdits()) {
        file_.remove();
        return;
    }
    file_.keep(window_.mtext->toPlainText(), clock_.now());
}

void RecoveryKeeper::forget() {
    // Comes before the settled_ test, so a waiting keep is cancelled even while the file must be
    // left alone.
    ++generation_;
    if (settled_) {
        file_.remove();
    }
}

void RecoveryKeeper::offerRecoveredText(Dialogs& dialogs, const std::function<bool()>& unanswered) {
    const std::optional<RecoveredText> recovered = file_.read();
    if (!recovered || recovered->text.isEmpty()) {
        file_.remove();
        return;
    }
    const QString time = recovered->keptAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // The box runs an event loop, so timers can reach keepNow() while it is open; this stops them
    // from replacing the text on offer.
    settled_ = false;
    const bool yes =
        dialogs.askYesNo(&window_, window_.boxTitle(BoxTitle::Question),
                         window_
                             .inWindowLanguage("Recover the unsaved text from %1?",
                                               "Восстановить несохранённый текст от %1?")
                             .arg(time));
    // settled_ stays false on this path, so a later keepNow() or forget() leaves the file in
    // place.
    if (unanswered && unanswered()) {
        return;
    }
    settled_ = true;
    if (!yes) {
        file_.remove();
        return;
    }
    // Typed in, as far as the window can tell: the text is unsaved edits again, and kept anew.
    window_.mtext->setPlainText(recovered->text);
}

}  // namespace zmu
