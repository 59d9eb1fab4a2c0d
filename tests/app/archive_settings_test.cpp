// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's settings in the zone list's menu, as an operator uses them: recording turned off
// and on again, and the archive moved to another folder (one not there yet is made; one that
// cannot be made is refused and the archive stays). Each change holds at once and is kept.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <memory>

#include "app/Uglob.h"
#include "app/history_dialog.h"
#include "archive/program_archive.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

// Drives the archive's recording and folder settings through the zone menu and judges them by what
// lands on disk. Each test gives a window an archive on a temporary folder, connects, chooses a
// menu item and reads zones to see which folder gains records. Counting opens a second
// ProgramArchive on the folder, so it shows what was stored there and not what the window's own
// object remembers. The answer to the folder dialog has to be queued before the menu item that
// opens it.
std::shared_ptr<archive::ProgramArchive> archiveIn(const QString& folder) {
    return std::make_shared<archive::ProgramArchive>(folder.toStdString());
}

std::size_t recordedZones(const QString& folder) {
    return archive::ProgramArchive(folder.toStdString()).log({}).size();
}

// Chooses the menu's item and waits until the menu has closed; the texts the menu showed, none
// when it never opened.
QStringList chooseSetting(TForm1& window, const QString& actionName) {
    const auto menu = chooseFromZoneMenu(window, 1, actionName);
    // Both conditions are needed: before the menu opens there is no popup either, so the second
    // one alone would end the wait too early.
    const bool closed = QTest::qWaitFor(
        [&] { return menu->opened && QApplication::activePopupWidget() == nullptr; }, 60000);
    waitUntilIdle(window);
    // A time-out gives an empty list, which the callers' checks on the texts turn into a failure.
    return closed ? menu->texts : QStringList();
}

}  // namespace

class ArchiveSettingsTest : public QObject {
    Q_OBJECT

  private slots:
    void recordingTurnedOffAddsNothingUntilTurnedOnAgain();
    void anotherFolderTakesTheNextRecordsAndHistoryReadsIt();
    void aFolderThatCannotBeMadeIsRefusedAndTheArchiveStays();
};

void ArchiveSettingsTest::recordingTurnedOffAddsNothingUntilTurnedOnAgain() {
    QTemporaryDir folder;
    WindowFixture f(WindowOptions{.archive = archiveIn(folder.path())});
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    readZone(w, 1);
    QCOMPARE(recordedZones(folder.path()), std::size_t{1});

    const QStringList shown = chooseSetting(w, QStringLiteral("actArchiveRecording"));
    QVERIFY(shown.contains(QStringLiteral("Keep programs in the archive")));
    QVERIFY(!w.actArchiveRecording->isChecked());
    // The emptiness check comes first because back() on an empty container is undefined.
    QVERIFY(!f.keptSettings.empty() && !f.keptSettings.back().archiveRecording);
    // A zone not read before, so an unchanged count comes from recording being off and not from
    // repeating a zone already recorded.
    readZone(w, 2);
    QCOMPARE(recordedZones(folder.path()), std::size_t{1});

    QVERIFY(!chooseSetting(w, QStringLiteral("actArchiveRecording")).isEmpty());
    QVERIFY(w.actArchiveRecording->isChecked());
    QVERIFY(f.keptSettings.back().archiveRecording);
    readZone(w, 2);
    // The count goes from 1 to 2, not 3: the read made while recording was off is not added
    // afterwards.
    QCOMPARE(recordedZones(folder.path()), std::size_t{2});
    QCOMPARE(f.dialogs.messages().size(), std::size_t{0});
}

void ArchiveSettingsTest::anotherFolderTakesTheNextRecordsAndHistoryReadsIt() {
    QTemporaryDir first;
    QTemporaryDir second;
    WindowFixture f(WindowOptions{.archive = archiveIn(first.path())});
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    // Neither level of this path exists yet, so both have to be made.
    const QString moved = second.filePath(QStringLiteral("shared/ZMU archive"));
    f.dialogs.answerFolder(QDir::toNativeSeparators(moved));
    QVERIFY(!chooseSetting(w, QStringLiteral("actArchiveFolder")).isEmpty());

    QCOMPARE(f.dialogs.folderCalls().size(), std::size_t{1});
    QCOMPARE(f.dialogs.folderCalls().front().state.initialDir, QDir(first.path()).path());
    QVERIFY(QDir(moved).exists());
    // The dialog answered with native separators, but the setting is kept with Qt's forward
    // slashes.
    QCOMPARE(f.keptSettings.back().archiveFolder, moved);
    readZone(w, 1);
    QCOMPARE(recordedZones(first.path()), std::size_t{0});
    QCOMPARE(recordedZones(moved), std::size_t{1});

    w.actHistory->trigger();
    QTRY_VERIFY(w.findChild<HistoryDialog*>() != nullptr);
    // The first folder holds no records, so the single entry can only come from the new one.
    QCOMPARE(w.findChild<HistoryDialog*>()->versions->topLevelItemCount(), 1);
}

void ArchiveSettingsTest::aFolderThatCannotBeMadeIsRefusedAndTheArchiveStays() {
    QTemporaryDir folder;
    QFile plainFile(folder.filePath(QStringLiteral("notes.txt")));
    // Opening for writing creates the file. A folder cannot be made beneath a plain file, whatever
    // the user's permissions.
    QVERIFY(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    const QString archiveFolder = folder.filePath(QStringLiteral("archive"));
    WindowFixture f(WindowOptions{.startInRussian = true, .archive = archiveIn(archiveFolder)});
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    const QString impossible = folder.filePath(QStringLiteral("notes.txt/archive"));
    f.dialogs.answerFolder(QDir::toNativeSeparators(impossible));
    QVERIFY(!chooseSetting(w, QStringLiteral("actArchiveFolder")).isEmpty());

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(
        f.dialogs.messages().front().text,
        QStringLiteral("Не удаётся создать папку %1. Архив остаётся в %2.")
            .arg(QDir::toNativeSeparators(impossible), QDir::toNativeSeparators(archiveFolder)));
    // Nothing has been kept since the window was made, so the refused folder never reached the
    // settings.
    QVERIFY(f.keptSettings.empty());
    readZone(w, 1);
    QCOMPARE(recordedZones(archiveFolder), std::size_t{1});
}

}  // namespace zmu::test

QTEST_MAIN(zmu::test::ArchiveSettingsTest)
#include "archive_settings_test.moc"
