// SPDX-License-Identifier: GPL-3.0-or-later
// Input made while a command runs, delivered the way the platform delivers it: posted to the
// window's event queue from the adapter's side while the transfers go on. It must be dropped,
// never held back and replayed once the command has ended.
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

std::vector<QWidget*> commandControls(TForm1& w) {
    return {w.TAB,      w.btnKrd,   w.btnKsave,   w.btnKload,  w.btnKwr,
            w.btnALLrd, w.btnALLwr, w.btnALLclea, w.view_pusto};
}

// What the controls looked like at one moment.
struct ControlsSeen {
    bool anyEnabled = false;
    bool allEnabled = true;
    bool textReadOnly = false;
    bool busyCursor = false;
};

ControlsSeen seeControls(TForm1& w) {
    ControlsSeen seen;
    for (QWidget* control : commandControls(w)) {
        seen.anyEnabled = seen.anyEnabled || control->isEnabled();
        seen.allEnabled = seen.allEnabled && control->isEnabled();
    }
    seen.textReadOnly = w.mtext->isReadOnly();
    seen.busyCursor = QApplication::overrideCursor() != nullptr;
    return seen;
}

// The demo cassette in the emulator, the link up and the window on screen.
bool openOnDemoCassette(WindowFixture& f) {
    loadDemoCassette(f.emulator);
    const bool connected = f.connect();
    f.window().show();
    return connected && QTest::qWaitForWindowExposed(&f.window());
}

}  // namespace

class CommandInputTest : public QObject {
    Q_OBJECT

  private slots:
    void clicksDuringASaveAreDroppedNotReplayed();
    void controlsAreDisabledForTheCommandAndBackAfterIt_data();
    void controlsAreDisabledForTheCommandAndBackAfterIt();
    void progressCoversTheWholeCommand();
    void theClickReturnsWhileItsJobRuns_data();
    void theClickReturnsWhileItsJobRuns();
    void inputWhileTheNameIsAskedIsDroppedNotReplayed();
};

// During "Save ALL ZMU" the operator clicks row 102, then "Write to ZONE". Held back and run after
// the save, the click would clear the report, the write would put that text into zone 102 and ask
// for a name.
void CommandInputTest::clicksDuringASaveAreDroppedNotReplayed() {
    WindowFixture f;
    QVERIFY(openOnDemoCassette(f));
    TForm1& w = f.window();
    const std::vector<std::uint8_t> zone102 = zoneBytes(f.emulator, 1);
    const std::vector<std::uint8_t> catalog = catalogBytes(f.emulator);
    const QString name102 = nameOf(f.window(), 1);
    const Click onZone102 = clickOnZone(w, 1);
    const Click onWrite = clickOn(w.btnKwr);
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.zmu"));
    f.dialogs.answerSave(backup);
    bool posted = false;
    f.emulator.clearLog();
    f.emulator.setExchangeHook([&](int exchange) {
        if (exchange == 3000 && !posted) {
            posted = true;
            post(onZone102);
            post(onWrite);
        }
    });

    w.btnALLrd->click();

    waitUntilIdle(w);
    f.emulator.setExchangeHook({});
    QCoreApplication::processEvents();  // anything held back would run now

    QVERIFY(posted);
    QVERIFY(f.dialogs.inputs().empty());  // no name box
    QVERIFY(f.dialogs.messages().empty());
    QVERIFY(zoneBytes(f.emulator, 1) == zone102);
    QVERIFY(catalogBytes(f.emulator) == catalog);
    QCOMPARE(nameOf(f.window(), 1), name102);
    QCOMPARE(selectedZone(w), 0);
    const std::vector<std::string> lines = w.memoLines();
    QCOMPARE(lines.size(), std::size_t{83});
    QCOMPARE(lines.front(), std::string("Save all ZMU to File"));
    QCOMPARE(lines.at(81), std::string("Katalog - OK"));
    QCOMPARE(lines.back(), "% Written to file " + localFilePath(backup));
}

void CommandInputTest::controlsAreDisabledForTheCommandAndBackAfterIt_data() {
    QTest::addColumn<int>("command");  // 0 read, 1 format, 2 write with a bad frame number
    QTest::addColumn<bool>("unplug");
    QTest::newRow("read") << 0 << false;
    QTest::newRow("read, link lost") << 0 << true;
    QTest::newRow("format") << 1 << false;
    QTest::newRow("format, link lost") << 1 << true;
    QTest::newRow("write that throws") << 2 << false;
}

void CommandInputTest::controlsAreDisabledForTheCommandAndBackAfterIt() {
    QFETCH(int, command);
    QFETCH(bool, unplug);
    WindowFixture f;
    QVERIFY(openOnDemoCassette(f));
    TForm1& w = f.window();
    QVERIFY(!seeControls(w).busyCursor);

    std::vector<ControlsSeen> during;
    f.emulator.clearLog();  // exchanges count from here
    f.emulator.setExchangeHook([&](int exchange) {
        if (exchange == 2) {
            postCall(&w, [&] { during.push_back(seeControls(w)); });
        }
    });
    if (unplug) {
        f.emulator.unplugAtExchange(60);
    }
    switch (command) {
        case 0:
            w.btnKrd->click();
            waitUntilIdle(w);
            break;
        case 1:
            f.dialogs.answerYesNo(true);
            w.btnALLclea->click();
            waitUntilIdle(w);
            break;
        default:
            w.setMemoText("N1A X5\r\n");
            w.btnKwr->click();
            waitUntilIdle(w);
            break;
    }
    f.emulator.setExchangeHook({});

    QCOMPARE(during.size(), std::size_t{1});
    QVERIFY(!during.front().anyEnabled);
    QVERIFY(during.front().textReadOnly);
    QVERIFY(during.front().busyCursor);
    const ControlsSeen after = seeControls(w);
    QVERIFY(after.allEnabled);
    QVERIFY(!after.textReadOnly);
    QVERIFY(!after.busyCursor);
    QCOMPARE(f.dialogs.messages().size(), std::size_t{unplug || command == 2 ? 1u : 0u});
    QVERIFY(!w.commandRunning());
}

void CommandInputTest::theClickReturnsWhileItsJobRuns_data() {
    QTest::addColumn<bool>("format");  // else a zone read
    QTest::newRow("read") << false;
    QTest::newRow("format") << true;
}

// No event loop waits inside a handler: the click has returned while the worker still holds the
// link, and the rest of the command runs only once the window's thread takes its events again.
void CommandInputTest::theClickReturnsWhileItsJobRuns() {
    QFETCH(bool, format);
    WindowFixture f;
    QVERIFY(openOnDemoCassette(f));
    TForm1& w = f.window();
    const std::string textBefore = w.memoText();

    QSemaphore jobHeld;
    QSemaphore jobMayGoOn;
    f.emulator.clearLog();
    f.emulator.setExchangeHook([&](int exchange) {
        if (exchange == 2) {
            jobHeld.release();
            jobMayGoOn.acquire();
        }
    });
    {
        // Lets the worker go on also when a check below fails, so the window can be destroyed.
        const QSemaphoreReleaser letGo(jobMayGoOn);
        if (format) {
            f.dialogs.answerYesNo(true);
            w.btnALLclea->click();
        } else {
            w.btnKrd->click();
        }
        QVERIFY(jobHeld.tryAcquire(1, 60000));
        QVERIFY(w.commandRunning());
        QVERIFY(w.controlsLocked());
        const ControlsSeen during = seeControls(w);
        QVERIFY(!during.anyEnabled);
        QVERIFY(during.textReadOnly);
        QVERIFY(during.busyCursor);
        // Nothing the command shows after its job has happened yet.
        QCOMPARE(w.memoText(), textBefore);
        // A tick, or a second command, asked now does nothing.
        w.Timer1Timer();
        QCOMPARE(f.emulator.exchangeCount(), 2);
    }
    waitUntilIdle(w);
    f.emulator.setExchangeHook({});

    QVERIFY(!w.commandRunning());
    QVERIFY(seeControls(w).allEnabled);
    QVERIFY(!seeControls(w).busyCursor);
    QVERIFY(f.dialogs.messages().empty());
    QVERIFY(w.memoText() != textBefore);  // the read's program, or the format's report
}

void CommandInputTest::progressCoversTheWholeCommand() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    std::vector<int> maxima;
    f.emulator.clearLog();
    f.emulator.setExchangeHook([&](int exchange) {
        if (exchange == 5000) {
            postCall(&w, [&] { maxima.push_back(w.ProgressBar1->maximum()); });
        }
    });
    int furthest = 0;
    QObject::connect(w.ProgressBar1, &QProgressBar::valueChanged,
                     [&furthest](int value) { furthest = std::max(furthest, value); });
    QTemporaryDir dir;
    f.dialogs.answerSave(dir.filePath(QStringLiteral("all.zmu")));
    w.btnALLrd->click();
    waitUntilIdle(w);
    f.emulator.setExchangeHook({});

    const int blocks = kZoneCount * kZoneBlocks + kCatalogBlocks;
    QCOMPARE(maxima, std::vector<int>{blocks});
    QCOMPARE(w.ProgressBar1->maximum(), blocks);
    QCOMPARE(furthest, blocks);
    // Empty again once the command has ended.
    QCOMPARE(w.ProgressBar1->value(), 0);
}

// The zone write asks the name from its worker, the box opening on the window's thread: clicks made
// meanwhile find the controls still disabled.
void CommandInputTest::inputWhileTheNameIsAskedIsDroppedNotReplayed() {
    WindowFixture f;
    QVERIFY(openOnDemoCassette(f));
    TForm1& w = f.window();
    const std::vector<std::uint8_t> zone105 = zoneBytes(f.emulator, 4);
    w.setMemoText(cp("N1 X5\r\n"));
    ControlsSeen whileAsked;
    f.dialogs.onQuestion = [&] {
        whileAsked = seeControls(w);
        post(clickOnZone(w, 4));
        post(clickOn(w.btnKrd));
        post(clickOn(w.btnKwr));
    };
    f.dialogs.answerYesNo(true);  // over the demo's program in zone 101
    f.dialogs.answerInput(QStringLiteral("NEW"));
    f.emulator.clearLog();

    w.btnKwr->click();

    waitUntilIdle(w);
    f.dialogs.onQuestion = {};
    QCoreApplication::processEvents();  // anything held back would run now

    QVERIFY(!whileAsked.anyEnabled);
    QVERIFY(whileAsked.textReadOnly);
    QCOMPARE(f.dialogs.inputs().size(), std::size_t{1});
    QVERIFY(f.dialogs.messages().empty());
    QCOMPARE(selectedZone(w), 0);
    QCOMPARE(nameOf(f.window(), 0), QStringLiteral("NEW"));
    QCOMPARE(readCatalogFromCassette(f.emulator)[0], std::string("NEW"));
    QVERIFY(zoneBytes(f.emulator, 4) == zone105);
    // The text is what the write left, not a zone read.
    QCOMPARE(w.memoLines().front(), std::string("N1 X5"));
    QVERIFY(!w.commandRunning());
}

}  // namespace zmu::test

QTEST_MAIN(zmu::test::CommandInputTest)
#include "command_input_test.moc"
