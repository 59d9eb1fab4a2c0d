// SPDX-License-Identifier: GPL-3.0-or-later
// The window's diagnosis of the link: the reason of a failure in its box's details, the link log
// saved from the zone list's menu, and the adapter's self-test.
#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>

#include "app/Uglob.h"
#include "codec/text_lines.h"
#include "session/demo_cassette.h"
#include "storage/file_io.h"
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/window_fixture.h"

// Arms a fault of the emulated adapter for one row of a table.
using LinkFaultArm = std::function<void(zmu::AdapterEmulator&)>;
// QFETCH and addColumn carry each value in a QVariant, so the std::function type must be known to
// Qt's meta-type system. The macro specialises a Qt template and so has to stay outside namespace
// zmu::test.
Q_DECLARE_METATYPE(LinkFaultArm)

namespace zmu::test {

// Each test builds its own WindowFixture, connects it, arms or clears the emulated adapter and
// then triggers a command as the operator would. What the window showed is read back from the
// scripted dialogs, and what reached the adapter from the emulator, so a test can compare the two
// sides.
class LinkDiagnosticsTest : public QObject {
    Q_OBJECT

  private slots:
    void failureShowsTheSystemsReasonInTheBoxDetails_data();
    void failureShowsTheSystemsReasonInTheBoxDetails();
    void linkLogIsSavedWithTheExchanges();
    void selfTestShowsItsReportAndWritesNothing();
};

using Arm = LinkFaultArm;

void LinkDiagnosticsTest::failureShowsTheSystemsReasonInTheBoxDetails_data() {
    QTest::addColumn<bool>("write");
    QTest::addColumn<Arm>("arm");
    // Compared whole with the box's text, trailing space included.
    QTest::addColumn<QString>("message");
    // Only a part of the details, searched with contains(), which is why some rows stop inside an
    // open parenthesis.
    QTest::addColumn<QString>("step");
    // A zone read: the status request, the fetch, then a chunk each way per exchange.
    QTest::newRow("status request sent")
        << false << Arm([](AdapterEmulator& a) { a.failSendNumber(1); })
        << QStringLiteral("NO LINK with USB ") << QStringLiteral("sending command 5");
    QTest::newRow("status reply received")
        << false << Arm([](AdapterEmulator& a) { a.failReceiveNumber(1); })
        << QStringLiteral("NO LINK with USB ")
        << QStringLiteral("receiving the reply to command 5");
    QTest::newRow("fetch sent") << false << Arm([](AdapterEmulator& a) { a.failSendNumber(2); })
                                << QStringLiteral("NO LINK with USB ")
                                << QStringLiteral("sending command 4 (fetch block");
    QTest::newRow("return chunk sent")
        << false << Arm([](AdapterEmulator& a) { a.failSendNumber(3); })
        << QStringLiteral("NO LINK with USB ")
        << QStringLiteral("sending command 2 (return chunk, parameter 0");
    // Sends and receives are numbered apart. Receive 1 answers the status request and the fetch
    // has no reply, so receive 2 is the first chunk, whose request was send 3.
    QTest::newRow("chunk received")
        << false << Arm([](AdapterEmulator& a) { a.failReceiveNumber(2); })
        << QStringLiteral("NO LINK with USB ")
        << QStringLiteral("receiving the reply to command 2 (return chunk, parameter 0");
    // A zone write: its status request, the last block read back (status, fetch, 8 chunks,
    // status), then the write's status request, 8 loads, the commit and the poll.
    QTest::newRow("load chunk sent")
        << true << Arm([](AdapterEmulator& a) { a.failSendNumber(14); })
        << QStringLiteral("NO LINK with USB ")
        << QStringLiteral("sending command 1 (load chunk, parameter 0");
    // The sends before the write's loads are 1 status, 11 for the block read back (1 + 1 + 8 + 1)
    // and 1 more status, 13 in all. The loads are then sends 14 to 21 and the commit is send 22.
    QTest::newRow("commit sent") << true << Arm([](AdapterEmulator& a) { a.failSendNumber(22); })
                                 << QStringLiteral("NO LINK with USB ")
                                 << QStringLiteral("sending command 3 (commit block");
    // Fetch, loads and commit bring no reply, so 1 + (1 + 8 + 1) + 1 = 12 replies come before the
    // poll's, the 13th. The commit has gone out by then, and the box reports a write error instead
    // of a missing link.
    QTest::newRow("poll reply received")
        << true << Arm([](AdapterEmulator& a) { a.failReceiveNumber(13); })
        << QStringLiteral("WRITE ERROR") << QStringLiteral("receiving the reply to command 5");
}

void LinkDiagnosticsTest::failureShowsTheSystemsReasonInTheBoxDetails() {
    QFETCH(bool, write);
    QFETCH(Arm, arm);
    QFETCH(QString, message);
    QFETCH(QString, step);
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    selectZone(w, 2);
    if (write) {
        w.setMemoText(joinTextLines(samplePrograms().front().lines));
    }
    // The table's numbers start at the command's own first exchange, so the fault is armed after
    // connect(). An exchange between arming and the click would shift every row.
    f.emulator.clearLog();
    arm(f.emulator);
    (write ? w.btnKwr : w.btnKrd)->click();
    waitUntilIdle(w);

    // Checked before front() is taken: a failed QCOMPARE leaves the function, so an empty list is
    // never read.
    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    const ScriptedDialogs::MessageCall box = f.dialogs.messages().front();
    // The message itself stays as it always was; the reason is in the details.
    QCOMPARE(box.text, message);
    QVERIFY2(box.details.startsWith(QStringLiteral("Reason: ")), qPrintable(box.details));
    QVERIFY2(box.details.contains(step), qPrintable(box.details));
    // The expected wording comes from the emulator's own last error, so the test holds no copy of
    // the system's text.
    QVERIFY2(box.details.contains(QString::fromStdString(f.emulator.lastError().text)),
             qPrintable(box.details));
}

void LinkDiagnosticsTest::linkLogIsSavedWithTheExchanges() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    // Fails the reply to the zone read's status request, which gives the log a failed exchange to
    // record.
    f.emulator.failReceiveNumber(1);
    w.btnKrd->click();
    waitUntilIdle(w);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("link.txt"));
    // The answer is queued before the action runs, because the save dialog asks for its path
    // during the command.
    f.dialogs.answerSave(path);
    w.actSaveLinkLog->trigger();
    waitUntilIdle(w);

    const std::optional<std::string> log = readWholeFile(path.toStdString());
    QVERIFY(log.has_value());
    QVERIFY(log->starts_with("Link log of zmu "));
    QVERIFY(log->find("Adapter:  emulated:adapter (USB 0483:5711)") != std::string::npos);
    QVERIFY(log->find("recv FAILED") != std::string::npos);
    QVERIFY(log->find(f.emulator.lastError().text) != std::string::npos);
    // The catalog read at connection is there, in full.
    QVERIFY(log->find("read blocks 2000 to 2009 -> status 0") != std::string::npos);
}

void LinkDiagnosticsTest::selfTestShowsItsReportAndWritesNothing() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    // Limits the check of committed blocks below to what the self-test itself does.
    f.emulator.clearLog();
    w.actAdapterSelfTest->trigger();
    waitUntilIdle(w);

    // Looked up by object name among the window's descendants, so the report must still exist,
    // parented under the window, once the command has ended.
    auto* report = w.findChild<QPlainTextEdit*>(QStringLiteral("selfTestText"));
    QVERIFY(report != nullptr);
    QVERIFY2(report->toPlainText().contains(QStringLiteral("Result:  PASSED")),
             qPrintable(report->toPlainText()));
    QVERIFY(report->toPlainText().contains(QStringLiteral("zone read (16 blocks)")));
    QVERIFY(f.emulator.committedBlocks().empty());
    // A passed self-test speaks only through its report and opens no message box.
    QVERIFY(f.dialogs.messages().empty());
}

}  // namespace zmu::test

// Supplies main(). The .moc file is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(zmu::test::LinkDiagnosticsTest)
#include "link_diagnostics_test.moc"
