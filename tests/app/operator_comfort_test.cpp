// SPDX-License-Identifier: GPL-3.0-or-later
// What a new operator tripped over, as the operator meets it: a pasted foreign text refused in a
// box that fits the screen, the name box counting the catalog's bytes as the name is typed, and
// the demo window finished in both languages at its start width and maximised.
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include "app/Uglob.h"
#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {

class OperatorComfortTest : public QObject {
    Q_OBJECT

  private slots:
    void charactersTheCassetteLacksAreListedInAFittingBox_data();
    void charactersTheCassetteLacksAreListedInAFittingBox();
    void readBackWithManyZonesOtherwiseCountsThemInAFittingBox_data();
    void readBackWithManyZonesOtherwiseCountsThemInAFittingBox();
    void nameBoxCountsTheBytesTheCatalogKeeps_data();
    void nameBoxCountsTheBytesTheCatalogKeeps();
    void demoWindowLooksFinishedInBothLanguages_data();
    void demoWindowLooksFinishedInBothLanguages();
};

void OperatorComfortTest::charactersTheCassetteLacksAreListedInAFittingBox_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<int>("lacking");  // CJK characters pasted into the program
    QTest::addColumn<QString>("text");
    QTest::newRow("English, two") << false << 2
                                  << QStringLiteral(
                                         "The text holds characters that Windows-1251 "
                                         "cannot store: 一 丁. Nothing was written.");
    QTest::newRow("English, 3000")
        << false << 3000
        << QStringLiteral(
               "The text holds 3000 characters that Windows-1251 cannot store; the "
               "details list them. Nothing was written.");
    QTest::newRow("Russian, two") << true << 2
                                  << QStringLiteral(
                                         "В тексте есть символы, которых нет в "
                                         "Windows-1251: 一 丁. Ничего не записано.");
    QTest::newRow("Russian, 3000")
        << true << 3000
        << QStringLiteral(
               "Символов, которых нет в Windows-1251, в тексте: 3000; их список — в "
               "подробностях. Ничего не записано.");
}

// 3,000 CJK characters pasted and Write to ZONE: the box says how many, its details list them, and
// nothing is written. A short list stays in the text.
void OperatorComfortTest::charactersTheCassetteLacksAreListedInAFittingBox() {
    QFETCH(bool, russian);
    QFETCH(int, lacking);
    QFETCH(QString, text);
    WindowFixture f(WindowOptions{.startInRussian = russian});
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    selectZone(w, 2);
    QString pasted = QStringLiteral("N1 X100\n");
    QStringList list;
    for (char16_t c = 0x4E00; c < 0x4E00 + lacking; ++c) {
        pasted += QChar(c);
        list << QString(QChar(c));
    }
    w.mtext->setPlainText(pasted);
    f.dialogs.clearRecords();
    f.emulator.clearLog();

    post(clickOn(w.btnKwr));
    QTRY_VERIFY(!f.dialogs.log().empty());
    waitUntilIdle(w);

    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), std::size_t{1});
    QVERIFY(messages[0].kind == MessageKind::Error);
    QCOMPARE(messages[0].text, text);
    QCOMPARE(messages[0].details, lacking > 2 ? list.join(QLatin1Char(' ')) : QString());
    QCOMPARE(f.dialogs.log().size(), std::size_t{1});
    QVERIFY(f.emulator.committedBlocks().empty());
    QVERIFY(w.hasUnsavedEdits());
}

void OperatorComfortTest::readBackWithManyZonesOtherwiseCountsThemInAFittingBox_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("firstPlace");
    QTest::newRow("English") << false
                             << QStringLiteral(
                                    "The cassette does not read back as it was written "
                                    "in 25 places; the details list them.")
                             << QStringLiteral(
                                    "zone 101: blocks 15; the checksum and the words "
                                    "after it");
    QTest::newRow("Russian") << true
                             << QStringLiteral(
                                    "Мест, где кассета считана не так, как записана: "
                                    "25; их список — в подробностях.")
                             << QStringLiteral(
                                    "зона 101: блоки 15; контрольная сумма и слова за "
                                    "ней");
}

// A failing cassette stores a wrong byte in 25 zones of a restore that is read back: one line a
// zone would make a box taller than the screen, so the box counts them and its details list them.
void OperatorComfortTest::readBackWithManyZonesOtherwiseCountsThemInAFittingBox() {
    QFETCH(bool, russian);
    QFETCH(QString, text);
    QFETCH(QString, firstPlace);
    WindowFixture f(WindowOptions{.startInRussian = russian});
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    const QString image = f.programDir() + QStringLiteral("/backup.zmu");
    f.dialogs.answerSave(image);
    post(clickOn(w.btnALLrd));
    QTRY_VERIFY(!f.dialogs.log().empty());
    waitUntilIdle(w);
    w.actReadBackWholeCassette->trigger();
    for (int zone = 0; zone < 25; ++zone) {
        f.emulator.storeWrongByteAtBlock(static_cast<std::uint16_t>(zoneFirstBlock(zone) + 15),
                                         200);
    }
    f.dialogs.clearRecords();
    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(image);
    f.dialogs.answerYesNo(true);

    post(clickOn(w.btnALLwr));
    QTRY_VERIFY(!f.dialogs.messages().empty());
    waitUntilIdle(w);

    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].text, text);
    const QStringList places = messages[0].details.split(QLatin1Char('\n'));
    QCOMPARE(places.size(), 25);
    QCOMPARE(places.front(), firstPlace);
}

void OperatorComfortTest::nameBoxCountsTheBytesTheCatalogKeeps_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QStringList>("notes");  // for the offered name, the typed one, an empty box
    QTest::newRow("English") << false
                             << QStringList{QStringLiteral("5 of 30 bytes"),
                                            QStringLiteral("34 of 30 bytes: the cassette keeps "
                                                           "the first 30"),
                                            QStringLiteral("0 of 30 bytes")};
    QTest::newRow("Russian") << true
                             << QStringList{QStringLiteral("5 из 30 байт"),
                                            QStringLiteral("34 из 30 байт: кассета сохранит "
                                                           "первые 30"),
                                            QStringLiteral("0 из 30 байт")};
}

// The name box still takes 255 characters; its note counts the Windows-1251 bytes of the name as
// typed against the 30 the catalog keeps (a Cyrillic letter is one byte, not UTF-8's two).
void OperatorComfortTest::nameBoxCountsTheBytesTheCatalogKeeps() {
    QFETCH(bool, russian);
    QFETCH(QStringList, notes);
    WindowFixture f(WindowOptions{.startInRussian = russian});
    ZoneNames names;
    names[2] = cp("ВАЛ12");
    writeCatalogToCassette(f.emulator, names);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    selectZone(w, 2);
    w.mtext->setPlainText(QStringLiteral("N1 X100\n"));
    const QString longName = QStringLiteral("ВАЛ ШЕСТЕРНИ ВТОРОЙ ОПЕРАЦИИ №1234");
    f.dialogs.clearRecords();
    f.dialogs.answerYesNo(true);  // over the program "ВАЛ12"
    f.dialogs.answerInput(longName);

    post(clickOn(w.btnKwr));
    QTRY_VERIFY(!f.dialogs.inputs().empty());
    waitUntilIdle(w);

    const ScriptedDialogs::InputCall box = f.dialogs.inputs().front();
    QCOMPARE(box.maxLength, 255);
    QCOMPARE(box.preset, QStringLiteral("ВАЛ12"));
    QVERIFY(box.note);
    QCOMPARE(box.note(box.preset), notes[0]);
    QCOMPARE(box.note(longName), notes[1]);
    QCOMPARE(box.note(QString()), notes[2]);
    // What the note promised is what the catalog got.
    QCOMPARE(shown(readCatalogFromCassette(f.emulator)[2]), longName.left(30));
}

void OperatorComfortTest::demoWindowLooksFinishedInBothLanguages_data() {
    QTest::addColumn<bool>("russian");
    QTest::newRow("English") << false;
    QTest::newRow("Russian") << true;
}

// The demo opens at the designed width in either language and keeps it across a switch; the
// banner wraps rather than widening the window, the button panel fills its column, and every
// caption fits inside its button, also in a maximised window.
void OperatorComfortTest::demoWindowLooksFinishedInBothLanguages() {
    QFETCH(bool, russian);
    WindowFixture f(WindowOptions{.startInRussian = russian, .demo = true});
    TForm1& w = f.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const auto looksFinished = [&w](const char* where) {
        const QString at = QString::fromLatin1(where) + QLatin1Char(' ') +
                           (w.russianShown() ? QStringLiteral("ru") : QStringLiteral("en"));
        QVERIFY2(w.PanelBot->width() == w.PanelUPR->width() - 2, qPrintable(at));
        QVERIFY2(w.demoLine->isVisible(), qPrintable(at));
        QVERIFY2(w.demoLine->heightForWidth(w.demoLine->width()) <= w.demoLine->height(),
                 qPrintable(at));
        for (QPushButton* button :
             {w.btnKrd, w.btnKsave, w.btnKload, w.btnKwr, w.btnALLrd, w.btnALLwr, w.btnALLclea}) {
            // The caption with the style's margins, as the button would ask for it.
            QVERIFY2(button->sizeHint().width() <= button->width(),
                     qPrintable(at + QLatin1Char(' ') + button->text() + QLatin1Char(' ') +
                                QString::number(button->sizeHint().width())));
        }
    };
    QCOMPARE(w.width(), 649);
    looksFinished("start");
    w.btnLang->click();
    QTest::qWait(0);
    QCOMPARE(w.width(), 649);
    looksFinished("switched");
    w.btnLang->click();
    w.resize(1280, 980);  // as maximised on a small screen
    QTRY_COMPARE(w.width(), 1280);
    looksFinished("maximised");
}

}  // namespace zmu::test

QTEST_MAIN(zmu::test::OperatorComfortTest)
#include "operator_comfort_test.moc"
