// SPDX-License-Identifier: GPL-3.0-or-later
// What keeps the operator's work and the cassette safe in the window: edits are not lost without a
// question, bare names get the right extension, a restore says what it would write, names and
// text that the cassette cannot hold are refused, Tab leaves the text area, one language shows.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "app/qt_dialogs.h"
#include "app/qt_translations.h"
#include "app/run_window.h"
#include "session/demo_cassette.h"
#include "storage/image_file.h"
#include "storage/text_file.h"
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

// The operator types into the text area.
void typeEdits(TForm1& w) {
    // typeText is handed the window, not the text area, so the focus is put on the text area
    // first. The cursor then goes to the end, where the typed characters follow the text already
    // there instead of splitting it.
    w.mtext->setFocus();
    w.mtext->moveCursor(QTextCursor::End);
    typeText(w, QStringLiteral("N777 X1"));
}

// Compared for equality, not searched for a part, so any change of the program's wording has to be
// made here too.
const QString kDiscardQuestion = QStringLiteral(
    "The text area holds edits that were not written to a zone or a file. Discard them?");

}  // namespace

// Each test builds its own WindowFixture, so answers, records and cassette contents do not carry
// over from one to the next. The slot with the _data suffix fills the rows for the test of the
// same name, which runs once per row.
class OperatorSafetyTest : public QObject {
    Q_OBJECT

  private slots:
    void imageDialogsGiveABareNameTheImageExtension();
    void editsAreNotDiscardedWithoutAQuestion_data();
    void editsAreNotDiscardedWithoutAQuestion();
    void agreeingToDiscardGoesOn();
    void writtenTextIsNoLongerUnsaved();
    void restoreSaysWhatTheFileHoldsAndWhatIsWrongWithIt();
    void namesTheCassetteCannotKeepAreAskedAgain();
    void textWithCharactersOutsideTheCodePageIsNotWritten();
    void tabLeavesTheTextArea();
    void oneLanguageInTheTitleAndQtTextsFollowIt();
};

void OperatorSafetyTest::imageDialogsGiveABareNameTheImageExtension() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    // Answers are queued before the click that uses them. Reading the whole cassette saves a file,
    // so btnALLrd leads to the save dialog and btnALLwr, further down, to the open dialog.
    f.dialogs.cancelSave();
    w.btnALLrd->click();
    waitUntilIdle(w);
    // Restoring asks a first question before it offers a file, so a Yes has to be queued to reach
    // the open dialog at all.
    f.dialogs.answerYesNo(true);
    f.dialogs.cancelOpen();
    w.btnALLwr->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.saveCalls().at(0).state.defaultExt, QStringLiteral(".zmu"));
    QCOMPARE(f.dialogs.openCalls().at(0).state.defaultExt, QStringLiteral(".zmu"));
    // And back for the text files.
    w.setMemoText("X1\r\n");
    f.dialogs.cancelSave();
    w.btnKsave->click();
    waitUntilIdle(w);
    f.dialogs.cancelOpen();
    w.btnKload->click();
    waitUntilIdle(w);
    // Index 1, since the records run on through the test: call 0 of each kind came from the image
    // commands. A default extension left over from those would show here as ".zmu".
    QCOMPARE(f.dialogs.saveCalls().at(1).state.defaultExt, QStringLiteral(".txt"));
    QCOMPARE(f.dialogs.openCalls().at(1).state.defaultExt, QStringLiteral(".txt"));
}

void OperatorSafetyTest::editsAreNotDiscardedWithoutAQuestion_data() {
    // The number picks the case in the switch of the test, so rows and cases must stay in step; 8,
    // the close, lands in the default case.
    QTest::addColumn<int>("action");
    QTest::newRow("click on another row") << 0;
    QTest::newRow("click on the selected row") << 1;
    QTest::newRow("arrow key in the zone list") << 2;
    QTest::newRow("read") << 3;
    QTest::newRow("load") << 4;
    QTest::newRow("format") << 5;
    QTest::newRow("restore") << 6;
    QTest::newRow("save the cassette") << 7;
    QTest::newRow("close") << 8;
}

// Answering No (as Enter does) keeps the edits, the row and the cassette as they were.
void OperatorSafetyTest::editsAreNotDiscardedWithoutAQuestion() {
    QFETCH(int, action);
    WindowFixture f;
    loadDemoCassette(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Zone 1 is made current before the typing, which gives the checks at the end a known row to
    // compare with.
    selectZone(w, 1);
    typeEdits(w);
    QVERIFY(w.hasUnsavedEdits());
    const std::string text = w.memoText();
    // Connecting may already have used the cassette. With the log emptied here, the exchange count
    // at the end covers the action alone.
    f.emulator.clearLog();

    f.dialogs.answerYesNo(false);
    switch (action) {
        case 0:
            selectZone(w, 4);
            break;
        // A click on the row already selected asks as well.
        case 1:
            selectZone(w, 1);
            break;
        case 2:
            // The arrow key would move the list from zone 1 to zone 2 without the mouse, so the
            // question must not hang on clicks alone.
            w.TAB->setFocus();
            QTest::keyClick(w.TAB, Qt::Key_Down);
            break;
        case 3:
            w.btnKrd->click();
            waitUntilIdle(w);
            break;
        case 4:
            w.btnKload->click();
            waitUntilIdle(w);
            break;
        case 5:
            w.btnALLclea->click();
            waitUntilIdle(w);
            break;
        case 6:
            w.btnALLwr->click();
            waitUntilIdle(w);
            break;
        // Saving leaves the cassette as it is, but its report would replace the text in the text
        // area, so the edits are at stake here too.
        case 7:
            w.btnALLrd->click();
            waitUntilIdle(w);
            break;
        default:
            // close() delivers its event before it returns, so the question has been answered by
            // then and there is nothing to wait for.
            w.close();
            break;
    }

    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    QCOMPARE(f.dialogs.questions()[0].text, kDiscardQuestion);
    QCOMPARE(w.memoText(), text);
    QVERIFY(w.hasUnsavedEdits());
    // The row shown in the list and the controller's zone are checked separately: a declined move
    // that put back one of them would leave the two disagreeing.
    QCOMPARE(selectedZone(w), 1);
    QCOMPARE(w.controller().currentZone(), 1);
    QCOMPARE(f.emulator.exchangeCount(), 0);
    QVERIFY(w.isVisible());
}

void OperatorSafetyTest::agreeingToDiscardGoesOn() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    typeEdits(w);
    f.dialogs.answerYesNo(true);
    selectZone(w, 4);
    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});  // asked once on the way
    QCOMPARE(w.controller().currentZone(), 4);
    // After the Yes the old text is gone along with its unsaved state; the window does not carry
    // it over to zone 4.
    QVERIFY(w.memoText().empty());
    QVERIFY(!w.hasUnsavedEdits());
    // Nothing typed since: nothing asked.
    selectZone(w, 5);
    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
}

void OperatorSafetyTest::writtenTextIsNoLongerUnsaved() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    w.setMemoText(joinTextLines(samplePrograms().front().lines));
    typeEdits(w);
    w.mtext->moveCursor(QTextCursor::End);
    QTest::keyClick(w.mtext, Qt::Key_Return);
    // Cancelling the name does not take back the write: the text is in the zone by then, so it no
    // longer counts as unsaved.
    f.dialogs.cancelInput();
    w.btnKwr->click();
    waitUntilIdle(w);
    QVERIFY(!w.hasUnsavedEdits());

    // Typing again makes the text unsaved once more, so that the file save below has something to
    // clear by itself.
    typeEdits(w);
    QTemporaryDir dir;
    f.dialogs.answerSave(dir.filePath(QStringLiteral("A.TXT")));
    w.btnKsave->click();
    waitUntilIdle(w);
    QVERIFY(!w.hasUnsavedEdits());
    selectZone(w, 2);
    QVERIFY(f.dialogs.questions().empty());
}

void OperatorSafetyTest::restoreSaysWhatTheFileHoldsAndWhatIsWrongWithIt() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    QTemporaryDir dir;

    // Random bytes the size of an image, but for the 40 zero bytes that end every image's catalog:
    // read as an image file, yet nothing in it looks like one, and nothing is written.
    const QString random = dir.filePath(QStringLiteral("random.zmu"));
    writeFileBytes(random, patternImageData(3) + bytesOfPattern(340000 - kImageDataBytes, 4));
    f.emulator.clearLog();
    // The answers go in the order of the restore: Yes to the first question, the file, then No to
    // the second, which describes that file. This is why questions().at(1) is the one examined.
    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(random);
    f.dialogs.answerYesNo(false);
    w.btnALLwr->click();
    waitUntilIdle(w);
    const QString refused = f.dialogs.questions().at(1).text;
    QVERIFY2(refused.contains(QStringLiteral("does not look like a cassette image")),
             qPrintable(refused));
    QVERIFY2(refused.contains(QStringLiteral("80 of the 80 zones lack the marks")),
             qPrintable(refused));
    QVERIFY(f.emulator.committedBlocks().empty());

    // The demo cassette's image: its programs and their names, nothing wrong.
    AdapterEmulator demo;
    // The image is made on a second emulator, so the programs reach the window's cassette through
    // the file and not beforehand.
    loadDemoCassette(demo);
    const std::string image = cassetteImageBytes(demo);
    const QString good = dir.filePath(QStringLiteral("demo.zmu"));
    writeFileBytes(good, image);
    // Starts the question list afresh. Without it the two questions of the refused restore would
    // stay in front, and the one wanted here would be at index 3, not 1.
    f.dialogs.clearRecords();
    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(good);
    f.dialogs.answerYesNo(true);
    w.btnALLwr->click();
    waitUntilIdle(w);
    const QString confirmed = f.dialogs.questions().at(1).text;
    QVERIFY2(confirmed.startsWith(good + QStringLiteral(": 4 zones hold programs.")),
             qPrintable(confirmed));
    // A line of the details is the zone's label, two spaces and the name. Labels start at 101, so
    // zone index 0 is listed as 101.
    QVERIFY2(f.dialogs.questions().at(1).details.startsWith(QStringLiteral("101  ПРИМЕР 12357\n")),
             qPrintable(f.dialogs.questions().at(1).details));
    QVERIFY(!confirmed.contains(QStringLiteral("does not look")));
    QVERIFY(!confirmed.contains(QStringLiteral("checksum")));
    QCOMPARE(w.memoLines().back(), std::string("Katalog - OK"));
}

void OperatorSafetyTest::namesTheCassetteCannotKeepAreAskedAgain() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.setMemoText(joinTextLines(samplePrograms().front().lines));
    // Two names to refuse and one to accept: Ω has no place in the code page, and the line break
    // is a control character. Three prompts and two messages follow, because each refusal shows a
    // message and asks again.
    f.dialogs.answerInput(QStringLiteral("ВАЛ Ω"));
    f.dialogs.answerInput(QStringLiteral("A\nB"));
    f.dialogs.answerInput(QStringLiteral("ВАЛ 2"));
    w.btnKwr->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.inputs().size(), std::size_t{3});
    QCOMPARE(f.dialogs.messages().size(), std::size_t{2});
    QVERIFY(f.dialogs.messages()[0].text.endsWith(QStringLiteral("Ω")));
    QVERIFY(f.dialogs.messages()[1].text.contains(QStringLiteral("control characters")));
    // No row was selected, so the program goes to zone 0. The catalog is read from the cassette
    // itself, which proves that the accepted name arrived there and not just in the list.
    QCOMPARE(readCatalogFromCassette(f.emulator)[0], cp("ВАЛ 2"));
}

void OperatorSafetyTest::textWithCharactersOutsideTheCodePageIsNotWritten() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    // Set on the widget as Unicode, since Ø has no byte in the code page and could not pass
    // through text already encoded in it.
    w.mtext->setPlainText(QStringLiteral("N1 X100 (Ø 40)\n"));
    f.emulator.clearLog();
    w.btnKwr->click();
    waitUntilIdle(w);
    QTemporaryDir dir;
    w.btnKsave->click();  // refused before its dialog
    QCOMPARE(f.dialogs.messages().size(), std::size_t{2});
    QVERIFY(f.dialogs.messages()[0].text.contains(QStringLiteral(": Ø.")));
    // The refusal comes before the name prompt, the save dialog and any exchange with the
    // cassette, so nothing is half done when the message appears.
    QVERIFY(f.dialogs.inputs().empty());
    QVERIFY(f.dialogs.saveCalls().empty());
    QCOMPARE(f.emulator.exchangeCount(), 0);
}

void OperatorSafetyTest::tabLeavesTheTextArea() {
    WindowFixture f;
    TForm1& w = f.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setMemoText("N1 X1\r\n");
    w.mtext->setFocus();
    // Focus can arrive some time after the window is exposed, so this retries instead of checking
    // once.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.mtext));
    QTest::keyClick(w.mtext, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != w.mtext);
    // A QPlainTextEdit by default inserts a tab character for this key. Moving the focus is half
    // of the rule; the text must also be unchanged.
    QCOMPARE(w.memoText(), std::string("N1 X1\r\n"));
}

namespace {

// The captions of the Yes and No buttons of a real question asked over the window, answered No.
QStringList questionButtonTexts(QWidget* window) {
    QStringList texts;
    // Has to be set before the question, because askYesNo does not return until the box is
    // answered. The timer fires inside the box's own event loop, reads the captions and clicks No,
    // which lets the call return. The captured list outlives the callback for the same reason.
    QTimer::singleShot(0, window, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        for (const QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No}) {
            // Captions may carry a mnemonic mark, as in "&Yes"; without it the comparison does not
            // depend on the platform's style.
            texts.append(box->button(button)->text().remove(QLatin1Char('&')));
        }
        box->button(QMessageBox::No)->click();
    });
    // The real dialogs, not the fixture's scripted ones: the captions under test are Qt's own
    // texts.
    QtDialogs dialogs;
    dialogs.askYesNo(window, QString(), QStringLiteral("?"));
    return texts;
}

}  // namespace

void OperatorSafetyTest::oneLanguageInTheTitleAndQtTextsFollowIt() {
    // As the program starts: the application's own name would otherwise follow the caption.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Z M U"));
    titleWindowsByCaptionAlone();
    // Empty, not merely unset: an unset display name falls back to the application name, which
    // could then appear beside the caption.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QString());
    WindowFixture f;
    TForm1& w = f.window();
    w.btnLang->click();
    QCOMPARE(w.windowTitle(), QStringLiteral(" З М У"));
    const bool russianQt = QFile::exists(qtTranslationsFolder() + QStringLiteral("/qtbase_ru.qm"));
#ifdef Q_OS_WIN
    // The Windows build ships Qt's Russian texts beside the program (and this test).
    QVERIFY2(russianQt, qPrintable(qtTranslationsFolder()));
#endif
    // Where Qt's Russian file is absent, the captions cannot be expected in Russian, but the
    // titles are still checked.
    if (russianQt) {
        QCOMPARE(questionButtonTexts(&w),
                 (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
    }
    w.btnLang->click();
    QCOMPARE(w.windowTitle(), QStringLiteral("  Z M U"));
    QCOMPARE(w.applicationTitle(), QStringLiteral("  Z M U"));
    // Switching back must also undo Qt's translation, or the buttons would stay Russian under an
    // English title.
    QCOMPARE(questionButtonTexts(&w), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    if (!russianQt) {
        // Placed last so that every check that can run has run; the result then reads as skipped,
        // not passed, because the Russian captions went unchecked.
        QSKIP("Qt's Russian translations are not installed");
    }
}

}  // namespace zmu::test

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(zmu::test::OperatorSafetyTest)
#include "operator_safety_test.moc"
