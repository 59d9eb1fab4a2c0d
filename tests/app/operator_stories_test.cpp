// SPDX-License-Identifier: GPL-3.0-or-later
// What an operator trips over in the window, each as the operator meets it: a restore question
// taller than the screen, a file name from the cassette that leaves the folder, the window's own
// report lines marked as errors, a demo that passes for the real cassette, a zone overwritten or
// emptied without a question, and a name box whose Cancel leaves a program without a name.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "app/program_editor.h"
#include "codec/text_lines.h"
#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "storage/image_file.h"
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

const std::vector<std::string>& aProgram() {
    return samplePrograms().front().lines;
}

ProgramEditor* editorOf(TForm1& w) {
    return qobject_cast<ProgramEditor*>(w.mtext);
}

}  // namespace

class OperatorStoriesTest : public QObject {
    Q_OBJECT

  private slots:
    void restoreQuestionSaysWhatIsWrongFirstAndListsZonesInItsDetails();
    void offeredTextFileNameStaysInTheDialogsFolder_data();
    void offeredTextFileNameStaysInTheDialogsFolder();
    void doubleClickWithUnsavedEditsReadsTheZoneAfterYes();
    void reportLinesOfCommandsAreNotMarkedAndAZoneWriteRefusesThem_data();
    void reportLinesOfCommandsAreNotMarkedAndAZoneWriteRefusesThem();
    void demoSaysWhatItIsAndAsksBeforeLosingWhatWasWritten();
    void overwritingANamedProgramOrErasingAZoneAsksFirst_data();
    void overwritingANamedProgramOrErasingAZoneAsksFirst();
    void namePromptHasALabelAndCancelNeverLeavesAProgramUnnamed_data();
    void namePromptHasALabelAndCancelNeverLeavesAProgramUnnamed();
    void aFailedCatalogWriteShowsTheNameUnknown();
    void focusIsOnTheZoneListAfterEveryCommand_data();
    void focusIsOnTheZoneListAfterEveryCommand();
};

// Random bytes and a full cassette both give a question of a few lines: the fault first, one line
// of summary, the zone list in the details.
void OperatorStoriesTest::restoreQuestionSaysWhatIsWrongFirstAndListsZonesInItsDetails() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    QTemporaryDir dir;
    const QString random = dir.filePath(QStringLiteral("random.zmu"));
    writeFileBytes(random, patternImageData(3) + bytesOfPattern(400000 - kImageDataBytes, 4));
    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(random);
    f.dialogs.answerYesNo(false);
    w.btnALLwr->click();
    waitUntilIdle(w);
    const auto refused = f.dialogs.questions().at(1);
    QVERIFY2(
        refused.text.startsWith(QStringLiteral("The file does not look like a cassette image:")),
        qPrintable(refused.text));
    QVERIFY2(refused.text.count(QLatin1Char('\n')) <= 8, qPrintable(refused.text));
    QVERIFY(
        refused.text.endsWith(QStringLiteral("Write it to the cassette, replacing all its data?")));
    QVERIFY(f.emulator.committedBlocks().empty());

    // Every zone named and holding a program: 80 lines, all in the details.
    AdapterEmulator full;
    formatCassette(full);
    ZoneNames names;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        writeProgramToZone(full, zone, aProgram());
        names[static_cast<std::size_t>(zone)] = "PROGRAM " + std::to_string(zone);
    }
    writeCatalogToCassette(full, names);
    const std::string image = cassetteImageBytes(full);
    const QString good = dir.filePath(QStringLiteral("full.zmu"));
    writeFileBytes(good, image);
    f.dialogs.clearRecords();
    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(good);
    f.dialogs.answerYesNo(false);
    w.btnALLwr->click();
    waitUntilIdle(w);
    const auto asked = f.dialogs.questions().at(1);
    QCOMPARE(asked.text,
             good + QStringLiteral(": 80 zones hold programs.\n\n"
                                   "Write it to the cassette, replacing all its data?"));
    const QStringList listed = asked.details.split(QLatin1Char('\n'));
    QCOMPARE(listed.size(), 80);
    QCOMPARE(listed.front(), QStringLiteral("101  PROGRAM 0"));
    QCOMPARE(listed.back(), QStringLiteral("180  PROGRAM 79"));
}

void OperatorStoriesTest::offeredTextFileNameStaysInTheDialogsFolder_data() {
    QTest::addColumn<QString>("cassetteName");
    QTest::addColumn<QString>("offered");
    QTest::newRow("parent folder") << QStringLiteral("../EVIL") << QStringLiteral("___EVIL");
    QTest::newRow("absolute") << QStringLiteral("/tmp/x") << QStringLiteral("_tmp_x");
    QTest::newRow("Windows") << QStringLiteral("C:\\X<1>") << QStringLiteral("C__X_1_");
    QTest::newRow("device") << QStringLiteral("CON") << QStringLiteral("_CON");
    QTest::newRow("plain") << QStringLiteral("ВАЛ 12") << QStringLiteral("ВАЛ 12");
}

// "Write to File" offers the zone's name as a plain name, so that Enter writes into the folder the
// dialog shows.
void OperatorStoriesTest::offeredTextFileNameStaysInTheDialogsFolder() {
    QFETCH(QString, cassetteName);
    QFETCH(QString, offered);
    WindowFixture f;
    ZoneNames names;
    names[1] = toCp1251(cassetteName);
    writeCatalogToCassette(f.emulator, names);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    selectZone(w, 1);
    w.setMemoText(joinTextLines(aProgram()));
    f.dialogs.cancelSave();
    w.btnKsave->click();
    waitUntilIdle(w);
    const FileDialogState state = f.dialogs.saveCalls().at(0).state;
    QCOMPARE(state.fileName, offered);
    QCOMPARE(state.initialDir, f.programDir());
    const QFileInfo target(QDir(state.initialDir).filePath(state.fileName));
    QCOMPARE(target.absolutePath(), QFileInfo(f.programDir()).absoluteFilePath());
}

// Typed text, then a double click on another row as the platform delivers it. A question's box
// takes the input that arrives while it is open: the rest of a double click begun before it.
void OperatorStoriesTest::doubleClickWithUnsavedEditsReadsTheZoneAfterYes() {
    WindowFixture f;
    loadDemoCassette(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.mtext->setFocus();
    typeText(w, QStringLiteral("N77 X1"));
    QVERIFY(w.hasUnsavedEdits());

    QWidget* list = w.TAB->viewport();
    const Click onZone = clickOnZone(w, 1);
    const auto postMouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QCoreApplication::postEvent(
            list, new QMouseEvent(type, QPointF(onZone.local), QPointF(onZone.global),
                                  Qt::LeftButton, buttons, Qt::NoModifier));
    };
    postMouse(QEvent::MouseButtonPress, Qt::LeftButton);
    postMouse(QEvent::MouseButtonRelease, Qt::NoButton);
    postMouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    postMouse(QEvent::MouseButtonRelease, Qt::NoButton);
    f.dialogs.onQuestion = [list] { QCoreApplication::removePostedEvents(list); };
    f.dialogs.answerYesNo(true);
    QCoreApplication::processEvents();
    waitUntilIdle(w);
    f.dialogs.onQuestion = nullptr;

    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    QCOMPARE(w.controller().currentZone(), 1);
    QCOMPARE(selectedZone(w), 1);
    QVERIFY2(w.memoLines().size() > 3, w.memoText().c_str());
    QVERIFY(!w.hasUnsavedEdits());
    QVERIFY(w.memoText().find("N77 X1") == std::string::npos);
}

void OperatorStoriesTest::reportLinesOfCommandsAreNotMarkedAndAZoneWriteRefusesThem_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("format") << QStringLiteral("format");
    QTest::newRow("save") << QStringLiteral("save");
    QTest::newRow("restore") << QStringLiteral("restore");
}

// After a whole-cassette command the text area holds its report: shown as a report, with no error
// mark and no stop for Ctrl+G, and refused by a zone write with a message that says why.
void OperatorStoriesTest::reportLinesOfCommandsAreNotMarkedAndAZoneWriteRefusesThem() {
    QFETCH(QString, command);
    WindowFixture f;
    loadDemoCassette(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("backup.zmu"));
    if (command == QStringLiteral("format")) {
        f.dialogs.answerYesNo(true);
        w.btnALLclea->click();
    } else if (command == QStringLiteral("save")) {
        f.dialogs.answerSave(image);
        w.btnALLrd->click();
    } else {
        f.dialogs.answerSave(image);
        w.btnALLrd->click();
        waitUntilIdle(w);
        f.dialogs.answerYesNo(true);
        f.dialogs.answerOpen(image);
        f.dialogs.answerYesNo(true);
        w.btnALLwr->click();
    }
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.unusedAnswers(), 0);
    QVERIFY(f.dialogs.messages().empty());
    editorOf(w)->checkNow();
    const TextMarks& marks = editorOf(w)->marks();
    QVERIFY2(marks.marks.empty(),
             qPrintable(QStringLiteral("%1 marks, first at %2")
                            .arg(marks.marks.size())
                            .arg(marks.marks.empty() ? 0 : marks.marks.front().start)));
    QVERIFY(!editorOf(w)->goToNextMark(false));

    // Typed program lines before the report: the write is refused, the zone kept.
    w.mtext->moveCursor(QTextCursor::Start);
    w.mtext->insertPlainText(QStringLiteral("N1 X1\n"));
    f.dialogs.clearRecords();
    f.emulator.clearLog();
    w.btnKwr->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    const QString message = f.dialogs.messages()[0].text;
    QVERIFY2(message.contains(QStringLiteral("report lines of a command")), qPrintable(message));
    QVERIFY(f.dialogs.inputs().empty());
    QVERIFY(f.dialogs.questions().empty());
    QCOMPARE(f.emulator.exchangeCount(), 0);
}

void OperatorStoriesTest::demoSaysWhatItIsAndAsksBeforeLosingWhatWasWritten() {
    WindowOptions options;
    options.demo = true;
    WindowFixture f(options);
    TForm1& w = f.window();
    QVERIFY(f.connect());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY2(w.windowTitle().contains(QStringLiteral("demo")), qPrintable(w.windowTitle()));
    QVERIFY(w.demoLine != nullptr && w.demoLine->isVisible());
    QCOMPARE(w.demoLine->text(), QStringLiteral("Demo: emulated cassette, nothing is kept"));
    w.btnLang->click();
    QVERIFY2(w.windowTitle().contains(QStringLiteral("демо")), qPrintable(w.windowTitle()));
    QVERIFY(w.demoLine->text().startsWith(QStringLiteral("Демо")));
    w.btnLang->click();

    // A zone written: closing asks, No keeps the window.
    writeZone(f, 2, joinTextLines(aProgram()), {Answer::name(QStringLiteral("ВАЛ"))});
    f.dialogs.clearRecords();
    f.dialogs.answerYesNo(false);
    w.exit->click();
    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    QVERIFY(f.dialogs.questions()[0].text.contains(QStringLiteral("lost")));
    QVERIFY(w.isVisible());
    f.dialogs.answerYesNo(true);
    w.exit->click();
    QVERIFY(!w.isVisible());

    // The program on a cassette says none of it.
    WindowFixture real;
    QVERIFY(!real.window().windowTitle().contains(QStringLiteral("demo")));
    QVERIFY(real.window().demoLine == nullptr);
}

void OperatorStoriesTest::overwritingANamedProgramOrErasingAZoneAsksFirst_data() {
    QTest::addColumn<int>("zone");
    QTest::addColumn<bool>("emptyText");
    QTest::addColumn<QString>("question");
    QTest::newRow("named program")
        << 1 << false << QStringLiteral("Zone 102 holds the program \"ВТУЛКА 40\". Write over it?");
    QTest::newRow("empty text, named")
        << 1 << true
        << QStringLiteral(
               "The text is empty: writing it erases zone 102 and its program "
               "\"ВТУЛКА 40\". Erase the zone?");
    QTest::newRow("empty text, unnamed")
        << 8 << true
        << QStringLiteral("The text is empty: writing it erases zone 109. Erase the zone?");
}

// Answered No (the default), the zone, its name and the catalog stay as they were; Yes goes on.
void OperatorStoriesTest::overwritingANamedProgramOrErasingAZoneAsksFirst() {
    QFETCH(int, zone);
    QFETCH(bool, emptyText);
    QFETCH(QString, question);
    WindowFixture f;
    loadDemoCassette(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    const std::string text = emptyText ? std::string() : joinTextLines(samplePrograms()[2].lines);
    const std::vector<std::uint8_t> zoneBefore = zoneBytes(f.emulator, zone);
    const ZoneNames namesBefore = readCatalogFromCassette(f.emulator);

    writeZone(f, zone, text, {Answer::no()});
    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    QCOMPARE(f.dialogs.questions()[0].text, question);
    QVERIFY(f.dialogs.inputs().empty());
    QVERIFY(zoneBytes(f.emulator, zone) == zoneBefore);
    QCOMPARE(readCatalogFromCassette(f.emulator), namesBefore);
    QCOMPARE(nameOf(w, zone), shown(namesBefore[static_cast<std::size_t>(zone)]));
    QCOMPARE(w.memoText(), text);

    writeZone(f, zone, text, {Answer::yes(), Answer::name(QStringLiteral("NEW"))});
    QVERIFY(zoneBytes(f.emulator, zone) != zoneBefore);
    QCOMPARE(readCatalogFromCassette(f.emulator)[static_cast<std::size_t>(zone)],
             std::string("NEW"));
}

void OperatorStoriesTest::namePromptHasALabelAndCancelNeverLeavesAProgramUnnamed_data() {
    QTest::addColumn<int>("zone");
    QTest::addColumn<QString>("kept");
    QTest::newRow("named zone keeps its name") << 1 << QStringLiteral("ВТУЛКА 40");
    QTest::newRow("unnamed zone gets a made name") << 8 << QStringLiteral("109 2024-03-05");
}

void OperatorStoriesTest::namePromptHasALabelAndCancelNeverLeavesAProgramUnnamed() {
    QFETCH(int, zone);
    QFETCH(QString, kept);
    WindowFixture f;
    loadDemoCassette(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    selectZone(w, zone);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("OTHER.TXT"));
    writeFileBytes(file, joinTextLines(samplePrograms()[2].lines));
    f.dialogs.answerOpen(file);
    w.btnKload->click();
    waitUntilIdle(w);
    if (zone == 1) {
        f.dialogs.answerYesNo(true);  // over the named program
    }
    f.dialogs.cancelInput();
    w.btnKwr->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.inputs().size(), std::size_t{1});
    QCOMPARE(f.dialogs.inputs()[0].preset, QStringLiteral("OTHER"));
    QCOMPARE(f.dialogs.inputs()[0].label,
             QStringLiteral("Name of the program written to zone %1:").arg(zoneLabel(zone)));
    QCOMPARE(nameOf(w, zone), kept);
    QCOMPARE(shown(readCatalogFromCassette(f.emulator)[static_cast<std::size_t>(zone)]), kept);
}

// The catalog write fails after the zone was written: the list shows "?" for the zone, not the
// name the cassette lacks, until the catalog is read again.
void OperatorStoriesTest::aFailedCatalogWriteShowsTheNameUnknown() {
    WindowFixture f;
    loadDemoCassette(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    selectZone(w, 8);
    w.setMemoText(joinTextLines(aProgram()));
    f.dialogs.answerInput(QStringLiteral("NEVER KEPT"));
    f.dialogs.onQuestion = [&] {
        if (!f.dialogs.inputs().empty()) {
            f.emulator.removeCassette();  // while the name is asked, before the catalog goes
        }
    };
    w.btnKwr->click();
    waitUntilIdle(w);
    f.dialogs.onQuestion = nullptr;
    QVERIFY(f.dialogs.questions().empty());
    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(nameOf(w, 8), QStringLiteral("?"));
    QVERIFY(readCatalogFromCassette(f.emulator)[8].empty());

    // Back in, the names read again are the cassette's.
    f.emulator.insertCassette();
    w.ReadCatalog();
    waitUntilIdle(w);
    QCOMPARE(nameOf(w, 8), QString());
    QCOMPARE(nameOf(w, 1), QStringLiteral("ВТУЛКА 40"));
}

// After a command, done, declined, cancelled or failed, the keyboard focus is on the zone list and
// never on Exit, where a stray Space would close the window.
void OperatorStoriesTest::focusIsOnTheZoneListAfterEveryCommand_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("cassetteInserted");
    QTest::addColumn<std::function<void(ScriptedDialogs&, const QString&)>>("answer");
    using Script = std::function<void(ScriptedDialogs&, const QString&)>;
    QTest::newRow("format") << "btnALLclea" << true
                            << Script(
                                   [](ScriptedDialogs& d, const QString&) { d.answerYesNo(true); });
    QTest::newRow("format declined")
        << "btnALLclea" << true
        << Script([](ScriptedDialogs& d, const QString&) { d.answerYesNo(false); });
    QTest::newRow("load ALL ZMU cancelled")
        << "btnALLwr" << true << Script([](ScriptedDialogs& d, const QString&) {
               d.answerYesNo(true);
               d.cancelOpen();
           });
    QTest::newRow("save ALL ZMU failed")
        << "btnALLrd" << false << Script([](ScriptedDialogs& d, const QString& folder) {
               d.answerSave(folder + QStringLiteral("/ALL.zmu"));
           });
}

void OperatorStoriesTest::focusIsOnTheZoneListAfterEveryCommand() {
    QFETCH(QString, button);
    QFETCH(bool, cassetteInserted);
    QFETCH(std::function<void(ScriptedDialogs&, const QString&)>, answer);
    WindowFixture f({.cassetteInserted = cassetteInserted});
    f.connect();
    TForm1& w = f.window();
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    answer(f.dialogs, f.programDir());

    auto* pressed = w.findChild<QPushButton*>(button);
    QVERIFY(pressed != nullptr);
    press(w, pressed);

    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.TAB));
    postKey(QApplication::focusWidget(), Qt::Key_Space);
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());
}

}  // namespace zmu::test

QTEST_MAIN(zmu::test::OperatorStoriesTest)
#include "operator_stories_test.moc"
