// SPDX-License-Identifier: GPL-3.0-or-later
// The link monitor as the window runs it (Timer1Timer ticked by hand) and the link error reports.
#include "tests/app/operator_verbs.h"
#include "tests/app/window_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <vector>

#include "link/status.h"
#include "session/demo_cassette.h"

using namespace zmu;
using namespace zmu::test;

namespace {

// Compared exactly with the colours of the window's two lights, so a changed shade there has to be
// changed here too.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

// The zone is a zero-based index, so 0 is the first row and 79 the last. The other entries keep
// their default value.
ZoneNames namesWith(int zone, const char* utf8Name) {
    ZoneNames names;
    names[zone] = cp(utf8Name);
    return names;
}

// Counts the searches for an adapter since the emulator's log was last cleared. Callers clear it
// before a tick to get the number for that tick alone.
int enumerations(const AdapterEmulator& emulator) {
    int count = 0;
    for (const auto& entry : emulator.log()) {
        count += entry.kind == AdapterEmulator::LogEntry::Kind::Enumerate ? 1 : 0;
    }
    return count;
}

}  // namespace

// The tests step the monitor through its states one tick at a time. Without an adapter a tick only
// searches and opens; the next one asks for the status and, when it has just become Ok, reads the
// catalog. A missing cassette keeps the handle open, while a lost link closes it and sends the
// following ticks back to searching.
class MonitorTest : public QObject {
    Q_OBJECT

  private slots:
    void startWithAdapterAndCassette();
    void cassettePulledAndPutBack();
    void adapterUnpluggedAndPluggedIn();
    void catalogReadTakesTheSelectedRowAsCurrentZone();
    void failedCatalogReadOfATickShowsTheErrorAndSearchesAgain();
    void noTickUnderAnEarlierTicksErrorBox();
    void linkErrorReports_data();
    void linkErrorReports();
    void linkErrorCaptionFollowsTheLanguage();
};

void MonitorTest::startWithAdapterAndCassette() {
    WindowFixture fixture;
    writeCatalogToCassette(fixture.emulator, namesWith(4, "ВАЛ 5"));
    TForm1& window = fixture.window();

    // The first tick finds and opens the adapter but does not yet ask for its status. Both lights
    // therefore stay red and the tag stays NoDevice although a handle is open.
    fixture.tick();
    QCOMPARE(fixture.usbColour(), kRed);
    QCOMPARE(fixture.zmuColour(), kRed);
    QCOMPARE(window.controller().session().linkTag(), LinkStatus::NoDevice);
    QVERIFY(window.controller().session().link().hasDevice());  // discovery opened the adapter
    QVERIFY(nameOf(window, 4).isEmpty());

    fixture.tick();
    QCOMPARE(fixture.usbColour(), kGreen);
    QCOMPARE(fixture.zmuColour(), kGreen);
    QCOMPARE(nameOf(window, 4), QStringLiteral("ВАЛ 5"));
    QVERIFY(fixture.dialogs.messages().empty());

    // While the status stays 0 the catalog is not read again.
    writeCatalogToCassette(fixture.emulator, namesWith(4, "OTHER"));
    fixture.emulator.clearLog();
    fixture.tick();
    // A catalog read would add commands of its own, so a single one proves that the tick stopped
    // after the status.
    QCOMPARE(fixture.emulator.sentCommands().size(), std::size_t{1});  // the status request
    QCOMPARE(nameOf(window, 4), QStringLiteral("ВАЛ 5"));
}

void MonitorTest::cassettePulledAndPutBack() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());

    fixture.emulator.removeCassette();
    // Rewritten while the cassette is out, so the new name can reach the list only through a fresh
    // read after it is put back.
    writeCatalogToCassette(fixture.emulator, namesWith(0, "NEW"));
    // The second pass shows that the state holds: the adapter stays open and green for as long as
    // the cassette is missing.
    for (int i = 0; i < 2; ++i) {
        fixture.tick();
        QCOMPARE(fixture.usbColour(), kGreen);
        QCOMPARE(fixture.zmuColour(), kRed);
        QCOMPARE(window.controller().session().linkTag(), LinkStatus::NoCassette);
        QVERIFY(window.controller().session().link().hasDevice());
    }
    QVERIFY(nameOf(window, 0).isEmpty());

    fixture.emulator.insertCassette();
    // One tick is enough here, as the adapter was never closed. After replugging it takes two.
    fixture.tick();
    QCOMPARE(fixture.usbColour(), kGreen);
    QCOMPARE(fixture.zmuColour(), kGreen);
    QCOMPARE(nameOf(window, 0), QStringLiteral("NEW"));
}

void MonitorTest::adapterUnpluggedAndPluggedIn() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());

    fixture.emulator.unplug();
    fixture.tick();
    // The tick that meets the loss reports LinkFailure and drops the handle. Only the ticks after
    // it report NoDevice.
    QCOMPARE(window.controller().session().linkTag(), LinkStatus::LinkFailure);
    QCOMPARE(fixture.usbColour(), kRed);
    QCOMPARE(fixture.zmuColour(), kRed);
    QVERIFY(!window.controller().session().link().hasDevice());
    // The emulator's own count shows that the handle was really closed and not merely forgotten by
    // the session.
    QCOMPARE(fixture.emulator.openHandleCount(), 0);

    for (int i = 0; i < 3; ++i) {
        fixture.emulator.clearLog();
        fixture.tick();
        QCOMPARE(window.controller().session().linkTag(), LinkStatus::NoDevice);
        QCOMPARE(enumerations(fixture.emulator), 1);  // one search a tick
        QCOMPARE(fixture.usbColour(), kRed);
        QCOMPARE(fixture.zmuColour(), kRed);
    }

    writeCatalogToCassette(fixture.emulator, namesWith(79, "LAST"));
    fixture.emulator.plugIn();
    fixture.tick();  // found and opened
    QCOMPARE(fixture.usbColour(), kRed);
    fixture.tick();  // ready: the catalog is read
    QCOMPARE(fixture.usbColour(), kGreen);
    QCOMPARE(fixture.zmuColour(), kGreen);
    QCOMPARE(nameOf(window, 79), QStringLiteral("LAST"));
    // Losing the adapter on a status request changes the lights only; no box interrupts the
    // operator.
    QVERIFY(fixture.dialogs.messages().empty());
}

void MonitorTest::catalogReadTakesTheSelectedRowAsCurrentZone() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    selectZone(window, 29);

    // Taking the cassette out for one tick makes the next status a change to Ok, which is what
    // triggers another catalog read.
    fixture.emulator.removeCassette();
    fixture.tick();
    fixture.emulator.insertCassette();
    fixture.tick();
    QCOMPARE(selectedZone(window), 29);
    QCOMPARE(window.controller().currentZone(), 29);
    // The zone read is the selected one: zone 29, blocks 725 to 740.
    fixture.emulator.clearLog();
    window.btnKrd->click();
    waitUntilIdle(window);
    // The first block fetched tells which zone was read: 29 × 25 = 725.
    QCOMPARE(fetchedBlocks(fixture.emulator).front(), 725);
}

void MonitorTest::failedCatalogReadOfATickShowsTheErrorAndSearchesAgain() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    ZoneNames names;
    names[2] = "KEEP";
    writeCatalogToCassette(fixture.emulator, names);
    QVERIFY(fixture.connect());
    // Taken out and put back: the next tick reads the catalog again.
    fixture.emulator.removeCassette();
    // This tick has to see the cassette missing; otherwise the status would simply stay Ok and the
    // catalog would not be read again.
    fixture.tick();
    fixture.emulator.insertCassette();

    // Starts as true, so the check below passes only if the box opened and the handle was already
    // closed at that moment.
    bool handleOpenUnderTheBox = true;
    fixture.dialogs.onMessage = [&](const ScriptedDialogs::MessageCall&) {
        handleOpenUnderTheBox = window.controller().session().link().hasDevice();
    };
    // The status request passes; the catalog read loses the adapter on its way.
    fixture.emulator.unplugAtExchange(5);
    fixture.tick();
    QCOMPARE(fixture.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(fixture.dialogs.messages().front().text, QStringLiteral("NO LINK with USB "));
    QCOMPARE(fixture.dialogs.messages().front().caption, QStringLiteral("Attention"));
    QVERIFY(!handleOpenUnderTheBox);
    // A catalog read that fails part way leaves the names from the earlier read in the list.
    QVERIFY(fixture.shownNames() == names);

    fixture.emulator.clearLog();
    fixture.tick();
    // The failed read has already dropped the handle, so this tick goes straight to one search and
    // LinkFailure is not seen first.
    QCOMPARE(window.controller().session().linkTag(), LinkStatus::NoDevice);
    QCOMPARE(enumerations(fixture.emulator), 1);
}

void MonitorTest::noTickUnderAnEarlierTicksErrorBox() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    // Opens the adapter, so that the tick under test goes on to the status and the catalog.
    fixture.tick();
    // -1 tells a hook that never ran from a nested tick that made no exchange, which gives 0.
    int exchangesByNestedTick = -1;
    fixture.dialogs.onMessage = [&](const ScriptedDialogs::MessageCall&) {
        const int before = fixture.emulator.exchangeCount();
        window.Timer1Timer();  // what the restarted timer would do while the box is open
        exchangesByNestedTick = fixture.emulator.exchangeCount() - before;
    };
    // The tick's status request sees the cassette; the catalog read's own request does not, and
    // the handle stays open, so a nested tick would talk to the adapter.
    fixture.emulator.clearLog();
    // Exchange 3 lies past the tick's own status request and inside the catalog read.
    fixture.emulator.removeCassetteAtExchange(3);
    fixture.tick();
    QCOMPARE(fixture.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(fixture.dialogs.messages().front().text, QStringLiteral(" NO ZMU "));
    QCOMPARE(exchangesByNestedTick, 0);
    // The tag still holds the tick's own status, which was Ok; the catalog read's failure does not
    // change it. The next tick finds the cassette missing.
    QCOMPARE(window.controller().session().linkTag(), LinkStatus::Ok);
    // Once the box is gone, ticks run again.
    fixture.emulator.clearLog();
    fixture.tick();
    QVERIFY(fixture.emulator.exchangeCount() > 0);
    QCOMPARE(window.controller().session().linkTag(), LinkStatus::NoCassette);
}

void MonitorTest::linkErrorReports_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("attention");
    // Whether the adapter stays open: it does when the cassette or a write fails, and does not
    // when the adapter itself is gone.
    QTest::addColumn<bool>("handleKept");
    QTest::newRow("95 no device") << 95 << "NO LINK with USB " << true << false;
    QTest::newRow("255 link failure") << 255 << "NO LINK with USB " << true << false;
    QTest::newRow("240 no cassette") << 240 << " NO ZMU " << true << true;
    QTest::newRow("244 write error") << 244 << "WRITE ERROR" << true << true;
}

// Each status as a command meets it: the box, and the handle already dropped under the box for a
// lost link.
void MonitorTest::linkErrorReports() {
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, attention);
    QFETCH(bool, handleKept);
    WindowFixture fixture;
    TForm1& window = fixture.window();
    // Status 95 is produced by never connecting, so the command finds no adapter open.
    if (status != 95) {
        QVERIFY(fixture.connect());
    }
    switch (status) {
        case 255:
            fixture.emulator.unplug();
            break;
        case 240:
            fixture.emulator.removeCassette();
            break;
        case 244:
            // Block 3 lies in the first zone, which takes blocks 0 to 24. The test selects no
            // other row, so the write has to land there to meet the fault.
            fixture.emulator.failWriteAtBlock(3);
            window.setMemoText(samplePrograms().front().lines.front() + "\r\n");
            break;
        default:
            break;
    }
    // For the rows that keep the handle only the hook can turn this true, so it also proves that
    // the hook ran.
    bool handleOpenUnderTheBox = false;
    fixture.dialogs.onMessage = [&](const ScriptedDialogs::MessageCall&) {
        handleOpenUnderTheBox = window.controller().session().link().hasDevice();
    };
    (status == 244 ? window.btnKwr : window.btnKrd)->click();
    waitUntilIdle(window);

    QCOMPARE(fixture.dialogs.messages().size(), std::size_t{1});
    const auto box = fixture.dialogs.messages().front();
    QCOMPARE(box.text, text);
    QCOMPARE(box.kind, attention ? MessageKind::Error : MessageKind::Plain);
    QCOMPARE(box.caption, QStringLiteral("Attention"));
    QCOMPARE(handleOpenUnderTheBox, handleKept);
    // Checked again after the box has closed: the handle is neither reopened nor dropped late. The
    // emulator's count of open handles must agree.
    QCOMPARE(window.controller().session().link().hasDevice(), handleKept);
    QCOMPARE(fixture.emulator.openHandleCount(), handleKept ? 1 : 0);
}

void MonitorTest::linkErrorCaptionFollowsTheLanguage() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    // The fixture starts in English, so one click brings the Russian captions.
    window.btnLang->click();
    // Called directly, since no command reports Ok as a failure. It takes the fallback branch,
    // whose box is Plain and carries the window's own caption in place of "Attention".
    window.ShowLinkError(LinkStatus::Ok);  // no failure has this status: the plain box
    QCOMPARE(fixture.dialogs.messages().back().kind, MessageKind::Plain);
    QCOMPARE(fixture.dialogs.messages().back().caption, QStringLiteral(" З М У"));
    QCOMPARE(fixture.dialogs.messages().back().text, QStringLiteral("  ??????????  "));
}

QTEST_MAIN(MonitorTest)
#include "monitor_test.moc"
