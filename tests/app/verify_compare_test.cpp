// SPDX-License-Identifier: GPL-3.0-or-later
// The read-back after writes and the comparisons, as the operator meets them in the window: a
// wrong byte the cassette stores is reported as a failure, a backup compares zone by zone, and
// the zone list marks what each zone holds.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <string_view>

#include "app/Uglob.h"
#include "app/program_diff_view.h"
#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "session/report_lines.h"
#include "storage/text_file.h"
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

// Drives the main window against an emulated cassette and scripted dialogs, then checks the report
// lines, boxes and compare views that result. Each test builds its own WindowFixture, queues the
// dialog answers a command will need, triggers the button or action, and calls waitUntilIdle
// before looking at results, since a command finishes as events arrive. Faults are planted in the
// emulator: a byte stored wrong at a chosen block, or a checksum word altered before the window
// connects. Zones are addressed by an index from 0, while the texts show that index plus 101, so
// index 9 appears as zone 110.
const std::string kOk = cp("% О. К.");

// The report line of a read-back that found a difference. Built by appending: GCC 12 wrongly
// warns (array-bounds) about std::string(prefix) + "literal" once the headers are precompiled.
std::string verifyFailedLine(std::string_view what) {
    std::string line(kVerifyFailedPrefix);
    line += what;
    return line;
}

std::string sampleText() {
    return joinTextLines(samplePrograms().front().lines);
}

// The diff views the window has open.
QList<ProgramDiffView*> diffViews(TForm1& window) {
    // The search is recursive and goes by object name, so a view is found at whatever depth below
    // the window it sits.
    return window.findChildren<ProgramDiffView*>(QStringLiteral("programDiff"));
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. The
// slot ending in _data is not a test of its own: it fills the table for the slot of the same name.
class VerifyCompareTest : public QObject {
    Q_OBJECT

  private slots:
    void aWrongByteStoredIsAFailedWriteNamingItsBlockAndFrame();
    void aZoneReadBackAsWrittenIsVerifiedBeforeOK();
    void restoreReadBackChosenInTheMenuCatchesAWrongByte();
    void aFreshBackupComparesEqual();
    void aBackupTakenBeforeAZoneWriteShowsExactlyThatZone();
    void theTextComparedWithAFileShowsTheChangedLine();
    void theListMarksEachZonesStateAfterASave();
    void aFileThatCannotBeComparedIsRefusedInTheWindowsLanguage_data();
    void aFileThatCannotBeComparedIsRefusedInTheWindowsLanguage();
};

void VerifyCompareTest::aWrongByteStoredIsAFailedWriteNamingItsBlockAndFrame() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    selectZone(w, 9);
    w.setMemoText(sampleText());
    // Taken from the cassette itself rather than the list, so the last check proves that the
    // stored catalog did not change.
    const ZoneNames namesBefore = readCatalogFromCassette(f.emulator);
    // The fault is planted after connecting and before the write. Byte 10 of the zone's third
    // block is offset 2 * 256 + 10 = 522 within the zone, which the report gives as block 2, frame
    // 130. Blocks are counted from the zone's start, not the cassette's.
    f.emulator.storeWrongByteAtBlock(static_cast<std::uint16_t>(zoneFirstBlock(9) + 2), 10);

    w.btnKwr->click();
    waitUntilIdle(w);

    QCOMPARE(w.memoLines().back(), verifyFailedLine("zone 110: blocks 2; frames 130"));
    const std::vector<std::string> lines = w.memoLines();
    // Checking the last line alone would miss an OK printed before the failure, so the whole text
    // is searched.
    QVERIFY(std::find(lines.begin(), lines.end(), kOk) == lines.end());
    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Error);
    // The box may be worded in either window language, while the report line above is compared
    // with one fixed wording.
    QVERIFY(f.dialogs.messages()[0].text.contains(QStringLiteral("blocks 2; frames 130")) ||
            f.dialogs.messages()[0].text.contains(QStringLiteral("блоки 2; кадры 130")));
    // No name for a zone that does not hold what was sent.
    QVERIFY(f.dialogs.inputs().empty());
    QCOMPARE(readCatalogFromCassette(f.emulator), namesBefore);
}

void VerifyCompareTest::aZoneReadBackAsWrittenIsVerifiedBeforeOK() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    writeZone(f, 3, sampleText(), {Answer::name(QStringLiteral("SHAFT"))});

    const std::vector<std::string> lines = w.memoLines();
    // Guards the index below: size() is unsigned, so with fewer than two lines size() - 2 would
    // wrap to a huge number.
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines[lines.size() - 2], std::string(kVerifiedLine));
    QCOMPARE(lines.back(), kOk);
    QVERIFY(f.dialogs.messages().empty());
    QCOMPARE(nameOf(f.window(), 3), QStringLiteral("SHAFT"));
}

// Makes a good backup first, then plants the fault and restores that backup, so the difference can
// only come from the write.
void VerifyCompareTest::restoreReadBackChosenInTheMenuCatchesAWrongByte() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("backup.zmu"));
    f.dialogs.answerSave(image);
    w.btnALLrd->click();
    waitUntilIdle(w);

    // The option must start switched off, because trigger() toggles it: had it been on, the next
    // line would turn the read-back off.
    QVERIFY(!w.actReadBackWholeCassette->isChecked());
    w.actReadBackWholeCassette->trigger();
    QCOMPARE(w.controller().wholeCassetteReadBack(), ReadBack::Verify);
    // Byte 200 of block 15 is offset 15 * 256 + 200 = 4040 in the zone. The report names this
    // place as the checksum and the words after it, not as a frame number.
    f.emulator.storeWrongByteAtBlock(static_cast<std::uint16_t>(zoneFirstBlock(20) + 15), 200);
    // The answers are queued before the click, because the command takes them while it runs: two
    // confirmations and the image to open.
    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(image);
    f.dialogs.answerYesNo(true);
    w.btnALLwr->click();
    waitUntilIdle(w);

    QCOMPARE(w.memoLines().back(),
             verifyFailedLine("zone 121: blocks 15; the checksum and the words after it"));
    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Error);
}

void VerifyCompareTest::aFreshBackupComparesEqual() {
    WindowFixture f;
    // Loaded before connect(), whose second tick reads the catalog, so the window starts with the
    // demo cassette's names.
    loadDemoCassette(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("fresh.zmu"));
    f.dialogs.answerSave(image);
    w.btnALLrd->click();
    waitUntilIdle(w);
    // Captured after the save, which adds lines of its own to the text area; an earlier copy would
    // differ for that reason alone.
    const std::vector<std::string> textAfterSave = w.memoLines();

    f.dialogs.answerOpen(image);
    w.actCompareImage->trigger();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Plain);
    QVERIFY(f.dialogs.messages()[0].text.contains(QStringLiteral("fresh.zmu")));
    // The results dialog is looked up by name and must be absent: equal contents are announced by
    // the plain box alone.
    QVERIFY(w.findChild<QDialog*>(QStringLiteral("compareResults")) == nullptr);
    // The compare writes no file and leaves the text alone.
    QCOMPARE(w.memoLines(), textAfterSave);
    // The bar is emptied at the end, as after every command.
    QCOMPARE(w.ProgressBar1->value(), 0);
}

void VerifyCompareTest::aBackupTakenBeforeAZoneWriteShowsExactlyThatZone() {
    WindowFixture f;
    loadDemoCassette(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("before.zmu"));
    f.dialogs.answerSave(image);
    w.btnALLrd->click();
    waitUntilIdle(w);

    // A program with one frame changed, written into zone 131.
    std::string program = sampleText();
    // The replacement has the same length as the text it replaces, so the rest of the program
    // stays as it was. The check for npos keeps replace() from throwing if the sample no longer
    // holds S500.
    const std::size_t speed = program.find("S500");
    QVERIFY(speed != std::string::npos);
    program.replace(speed, 4, "S777");
    writeZone(f, 30, program, {Answer::name(QStringLiteral("CHANGED"))});
    QCOMPARE(w.memoLines().back(), kOk);

    f.dialogs.answerOpen(image);
    w.actCompareImage->trigger();
    waitUntilIdle(w);
    auto* list = w.findChild<QListWidget*>(QStringLiteral("compareZones"));
    QVERIFY(list != nullptr);
    // The image predates the write, so zone index 30, shown as 131, is the single entry; zones
    // that match are not listed.
    QCOMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("131  ")));

    // Opening the zone (a double click, or Enter) shows the image's program beside the
    // cassette's.
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    // The view opens through the event loop, so its arrival is polled for rather than expected at
    // once.
    QTRY_COMPARE(diffViews(w).size(), 1);
    ProgramDiffView* view = diffViews(w).front();
    QVERIFY(!view->highlightedRows().empty());
    const QStringList cassetteRows = view->secondText->toPlainText().split(QLatin1Char('\n'));
    const QStringList imageRows = view->firstText->toPlainText().split(QLatin1Char('\n'));
    // Equal row counts let one row number address both sides, which the loop below relies on when
    // it indexes the cassette's rows by highlightedRows().
    QCOMPARE(cassetteRows.size(), imageRows.size());
    bool marked = false;
    // Other rows may be highlighted too, so it is enough that one of them holds the new value.
    for (const int row : view->highlightedRows()) {
        marked = marked || cassetteRows[row].contains(QStringLiteral("S777"));
    }
    QVERIFY(marked);
    QVERIFY(!imageRows.join(QLatin1Char('\n')).contains(QStringLiteral("S777")));
    view->unifiedView->click();
    QTRY_VERIFY(view->unifiedText->isVisible());
    // The plus sign marks the cassette's line as the added one, which makes the image the old side
    // of the comparison.
    QVERIFY(view->unifiedText->toPlainText().contains(QStringLiteral("+ N1   S777 ")));
}

void VerifyCompareTest::theTextComparedWithAFileShowsTheChangedLine() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prog.txt"));
    std::vector<std::string> lines = samplePrograms().front().lines;
    // The file gets the unedited lines; the edit that follows reaches only the text area, so
    // exactly one line differs.
    writeFileBytes(file, joinTextLines(lines));
    lines[1] += " (EDITED)";
    w.setMemoText(joinTextLines(lines));

    f.dialogs.answerOpen(file);
    w.actCompareFile->trigger();
    waitUntilIdle(w);
    QTRY_COMPARE(diffViews(w).size(), 1);
    ProgramDiffView* view = diffViews(w).front();
    // Rows count from 0, so the edited lines[1] is row 1.
    QCOMPARE(view->highlightedRows(), std::vector<int>{1});

    // The same text again: no view, a message that says so.
    view->close();
    w.setMemoText(joinTextLines(samplePrograms().front().lines));
    // Each compare asks for its file again, so a second answer has to be queued.
    f.dialogs.answerOpen(file);
    w.actCompareFile->trigger();
    waitUntilIdle(w);
    // The count covers the whole test, so this also proves that the first compare, which opened a
    // view, showed no box.
    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Plain);
}

// Prepares three kinds of zone directly on the cassette (a sound program, one with a bad checksum,
// and an empty zone), then checks that the list learns their states from a full save.
void VerifyCompareTest::theListMarksEachZonesStateAfterASave() {
    WindowFixture f;
    writeProgramToZone(f.emulator, 2, samplePrograms().front().lines);
    // Zone 106: a program whose checksum word does not match it.
    writeProgramToZone(f.emulator, 5, samplePrograms().front().lines);
    // A word takes two bytes and a block holds 256, so the quotient picks the block within the
    // zone and the remainder the byte within it. Word 1000, for example, would be byte 2000: block
    // 7, byte 208.
    AdapterEmulator::Block last = f.emulator.readBlock(
        static_cast<std::uint16_t>(zoneFirstBlock(5) + (kChecksumWord * 2) / 256));
    // XOR with a nonzero value changes the byte whatever it held, so the checksum is certain to
    // differ.
    last[(kChecksumWord * 2) % 256] ^= 0x55;
    f.emulator.writeBlock(static_cast<std::uint16_t>(zoneFirstBlock(5) + (kChecksumWord * 2) / 256),
                          last);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    // Nothing is known of the zones before the cassette was read whole.
    QVERIFY(tooltipOf(w, 2).isEmpty());

    QTemporaryDir dir;
    f.dialogs.answerSave(dir.filePath(QStringLiteral("states.zmu")));
    w.btnALLrd->click();
    waitUntilIdle(w);

    QCOMPARE(w.TAB->columnCount(), 2);
    const auto tooltip = [&](int zone) { return tooltipOf(w, zone); };
    const bool russian = w.russianShown();
    QVERIFY(tooltip(2).contains(russian ? QStringLiteral("программа") : QStringLiteral("program")));
    QVERIFY(tooltip(0).contains(russian ? QStringLiteral("пусто") : QStringLiteral("empty")));
    // The tooltip is rich text: its spaces are not plain ones.
    QVERIFY(
        tooltip(5).contains(russian ? QStringLiteral("контрольная") : QStringLiteral("checksum")));
    // Zones 103 and 106 hold the same program, so the mark must come from the checksum and not
    // from the zone being filled.
    QVERIFY(markedOf(w, 5));
    QVERIFY(!markedOf(w, 2));
    QCOMPARE(labelOf(w, 2), QStringLiteral("103"));
}

void VerifyCompareTest::aFileThatCannotBeComparedIsRefusedInTheWindowsLanguage_data() {
    QTest::addColumn<bool>("withImage");  // Compare with image, else Compare text with file
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("refusal");
    const QString english = QStringLiteral(". Nothing was compared.");
    const QString russian = QStringLiteral(". Сравнение не выполнено.");
    // Four rows cover both commands in both languages. The expected text is only the end of the
    // message, since what precedes it names the file.
    QTest::newRow("image, English") << true << false << english;
    QTest::newRow("image, Russian") << true << true << russian;
    QTest::newRow("text file, English") << false << false << english;
    QTest::newRow("text file, Russian") << false << true << russian;
}

// A file of the wrong kind: the refusal names it, in the language the window shows, and nothing
// opens.
void VerifyCompareTest::aFileThatCannotBeComparedIsRefusedInTheWindowsLanguage() {
    QFETCH(bool, withImage);
    QFETCH(bool, russian);
    QFETCH(QString, refusal);
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    // The fixture opens the window in English, so a single click is enough to reach Russian.
    if (russian) {
        w.btnLangClick();
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odd.bin"));
    // The explicit length is needed because a plain literal would stop at the zero byte after five
    // characters. Eight bytes are those five, the zero, the byte 1 and the literal's own
    // terminator.
    writeFileBytes(file, std::string("N1 X1\0\x01", 8));  // a zero byte, and too short an image
    f.dialogs.answerOpen(file);
    (withImage ? w.actCompareImage : w.actCompareFile)->trigger();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    const QString text = f.dialogs.messages()[0].text;
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Error);
    QVERIFY2(text.contains(QStringLiteral("odd.bin")) && text.endsWith(refusal), qPrintable(text));
    QVERIFY2(text.startsWith(russian ? QStringLiteral("Файл ") : QStringLiteral("File ")),
             qPrintable(text));
    QVERIFY(w.findChild<QDialog*>(QStringLiteral("compareResults")) == nullptr);
    QVERIFY(diffViews(w).empty());
}

}  // namespace zmu::test

// Supplies main() with an application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(zmu::test::VerifyCompareTest)
#include "verify_compare_test.moc"
