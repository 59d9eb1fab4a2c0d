// SPDX-License-Identifier: GPL-3.0-or-later
// The zone list's right button, as the operator uses it: the menu opens over any row without
// selecting it or clearing the text, and writes the text into the zone under the pointer with every
// question of Write to ZONE.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest/QTest>
#include <memory>

#include "app/Uglob.h"
#include "codec/text_lines.h"
#include "codec/zone_decoder.h"
#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

// A zone's program as a zone read shows it.
QString zoneText(const AdapterEmulator& emulator, int zone) {
    return shown(joinTextLines(
        decodeZone(zoneWords(emulator, zone), kZoneFrames, 0, DecodeView::Sentences)));
}

}  // namespace

class ZoneMenuTest : public QObject {
    Q_OBJECT

  private slots:
    void rightClickWritesTheTextIntoThatZoneWithEveryQuestion_data();
    void rightClickWritesTheTextIntoThatZoneWithEveryQuestion();
    void rightClickComparesTheTextAsItIs_data();
    void rightClickComparesTheTextAsItIs();
};

void ZoneMenuTest::rightClickWritesTheTextIntoThatZoneWithEveryQuestion_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<bool>("overwriteAnswer");
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QStringList>("boxes");  // the start of each box shown, in order
    const QString overwrite = QStringLiteral("question: Zone 103 holds the program \"OLD\"");
    const QString name = QStringLiteral("input: Name of the program written to zone 103");
    const QString overwriteRu = QStringLiteral("question: В зоне 103 записана программа «OLD»");
    const QString nameRu = QStringLiteral("input: Имя программы, записанной в зону 103");
    QTest::newRow("English") << false << true << QStringLiteral("Write text to zone 103…")
                             << QStringList{overwrite, name};
    QTest::newRow("English, overwrite declined")
        << false << false << QStringLiteral("Write text to zone 103…") << QStringList{overwrite};
    QTest::newRow("Russian") << true << true << QStringLiteral("Записать текст в зону 103…")
                             << QStringList{overwriteRu, nameRu};
}

// The operator edits the program of zone 101 and writes it into zone 103 from the menu: the
// questions are Write to ZONE's for zone 103, zone 101 stays selected and current, and the text
// stays as typed.
void ZoneMenuTest::rightClickWritesTheTextIntoThatZoneWithEveryQuestion() {
    QFETCH(bool, russian);
    QFETCH(bool, overwriteAnswer);
    QFETCH(QString, menuItem);
    QFETCH(QStringList, boxes);
    WindowFixture f(WindowOptions{.startInRussian = russian});
    ZoneNames names;
    names[0] = "FIRST";
    names[2] = "OLD";
    writeCatalogToCassette(f.emulator, names);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    selectZone(w, 0);
    const QString typed = QStringLiteral("N1 X100\nN2 Z-5\n");
    w.mtext->setPlainText(typed);  // the operator's edits, not written anywhere
    QVERIFY(w.hasUnsavedEdits());
    const std::vector<std::uint8_t> firstZone = zoneBytes(f.emulator, 0);
    const QString oldZone = zoneText(f.emulator, 2);
    f.dialogs.clearRecords();
    f.dialogs.answerYesNo(overwriteAnswer);
    if (overwriteAnswer) {
        f.dialogs.answerInput(QStringLiteral("NEW"));
    }

    const auto menu = chooseFromZoneMenu(w, 2, QStringLiteral("actWriteTextToZone"));
    QTRY_VERIFY(!f.dialogs.log().empty());
    waitUntilIdle(w);

    QVERIFY(menu->opened);
    QCOMPARE(menu->texts.value(0), menuItem);
    const std::vector<QString> shownBoxes = f.dialogs.sequence();
    QCOMPARE(shownBoxes.size(), static_cast<std::size_t>(boxes.size()));
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QVERIFY2(shownBoxes[static_cast<std::size_t>(i)].startsWith(boxes[i]),
                 qPrintable(shownBoxes[static_cast<std::size_t>(i)]));
    }
    QCOMPARE(f.dialogs.unusedAnswers(), 0);
    QCOMPARE(selectedZone(w), 0);
    QCOMPARE(w.controller().currentZone(), 0);
    QVERIFY(w.mtext->toPlainText().startsWith(typed));
    QVERIFY(zoneBytes(f.emulator, 0) == firstZone);
    if (overwriteAnswer) {
        QCOMPARE(zoneText(f.emulator, 2),
                 QStringLiteral("%0\r\n N1   X100 \r\n N2   Z-5 \r\n^\r\n"));
        QCOMPARE(readCatalogFromCassette(f.emulator)[2], std::string("NEW"));
        QCOMPARE(readCatalogFromCassette(f.emulator)[0], std::string("FIRST"));
        QVERIFY(!w.hasUnsavedEdits());
    } else {
        QCOMPARE(zoneText(f.emulator, 2), oldZone);
        QCOMPARE(readCatalogFromCassette(f.emulator)[2], std::string("OLD"));
        QVERIFY(w.hasUnsavedEdits());
    }
}

void ZoneMenuTest::rightClickComparesTheTextAsItIs_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("English") << false
                             << QStringLiteral("message: The text is the same as SAME.TXT.");
    QTest::newRow("Russian") << true << QStringLiteral("message: Текст совпадает с SAME.TXT.");
}

// A right click on another row leaves the text as typed, so the comparison sees the operator's
// text.
void ZoneMenuTest::rightClickComparesTheTextAsItIs() {
    QFETCH(bool, russian);
    QFETCH(QString, verdict);
    WindowFixture f(WindowOptions{.startInRussian = russian});
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    selectZone(w, 0);
    w.mtext->setPlainText(QStringLiteral("N1 X100\nN2 Z-5\n"));
    const QString file = f.programDir() + QStringLiteral("/SAME.TXT");
    writeFileBytes(file, "N1 X100\r\nN2 Z-5\r\n");
    f.dialogs.clearRecords();
    f.dialogs.answerOpen(file);

    const auto menu = chooseFromZoneMenu(w, 6, QStringLiteral("actCompareFile"));
    QTRY_VERIFY(f.dialogs.log().size() >= 2);
    waitUntilIdle(w);

    QVERIFY(menu->opened);
    const std::vector<QString> shownBoxes = f.dialogs.sequence();
    QCOMPARE(shownBoxes.size(), std::size_t{2});
    QCOMPARE(shownBoxes[1], verdict);
    QCOMPARE(selectedZone(w), 0);
    QCOMPARE(w.controller().currentZone(), 0);
    QVERIFY(w.hasUnsavedEdits());
}

}  // namespace zmu::test

QTEST_MAIN(zmu::test::ZoneMenuTest)
#include "zone_menu_test.moc"
