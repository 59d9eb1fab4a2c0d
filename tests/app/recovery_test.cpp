// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery file: typed text kept a short time after the last edit, kept at once when a signal
// ends the program (a running command ending first, nobody asked anything), and offered back at
// the next start.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <chrono>
#include <csignal>

#include "app/Uglob.h"
#include "app/close_on_signal.h"
#include "app/recovery_file.h"
#include "storage/image_file.h"
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

using namespace std::chrono_literals;

// The window as the program runs it, connected and shown: its edits kept in a recovery file in a
// folder of the test's own, and a signal ending it without its operator.
struct SignalledWindow {
    SignalledWindow()
        : file(dir.filePath(QStringLiteral("unsaved-text.txt"))),
          keeper(new RecoveryKeeper(f.window(), file, f.appClock, 2000ms)),
          dialogs(f.dialogs),
          onSignal([this] { endWithoutOperator(dialogs, &f.window(), keeper); }) {
        f.window().show();
    }

    WindowFixture f;
    QTemporaryDir dir;
    const RecoveryFile file;
    RecoveryKeeper* keeper;  // the window owns it
    EndingDialogs dialogs;
    const CloseOnSignal onSignal;
};

// Windows has no signals to raise: its programs get the console's events, which wine gives no
// test program (it has no console).
#ifdef _WIN32
#define SKIP_WITHOUT_SIGNALS() QSKIP("no signals on Windows, and no console events under wine")
#else
#define SKIP_WITHOUT_SIGNALS()
#endif

}  // namespace

class RecoveryTest : public QObject {
    Q_OBJECT

  private slots:
    void editsAreKeptShortlyAfterTheLastEditAndGoOnceWritten();
    void aSignalEndsTheWindowWithoutQuestionsAndKeepsTheEdits();
    void aSignalDuringASaveLetsTheSaveFinish();
    void theNextStartOffersTheText_data();
    void theNextStartOffersTheText();
    void aTextNotAnsweredForStaysForTheNextStart();
};

void RecoveryTest::editsAreKeptShortlyAfterTheLastEditAndGoOnceWritten() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const RecoveryFile file(dir.filePath(QStringLiteral("data/unsaved-text.txt")));
    new RecoveryKeeper(w, file, f.appClock, 2000ms);

    w.clearMemo();
    w.mtext->setFocus();
    typeText(w, QStringLiteral("N1 X5"));
    f.appClock.advance(1999ms);
    QVERIFY(!QFile::exists(file.path()));
    typeText(w, QStringLiteral("0"));  // a later edit starts the wait anew
    f.appClock.advance(1999ms);
    QVERIFY(!QFile::exists(file.path()));
    f.appClock.advance(1ms);
    const std::optional<RecoveredText> kept = file.read();
    QVERIFY(kept);
    QCOMPARE(kept->text, QStringLiteral("N1 X50"));

    // Written to a file, the text is safe: the recovery file goes.
    f.dialogs.answerSave(dir.filePath(QStringLiteral("N1.TXT")));
    w.btnKsave->click();
    waitUntilIdle(w);
    QVERIFY(!w.hasUnsavedEdits());
    QVERIFY(!QFile::exists(file.path()));
}

void RecoveryTest::aSignalEndsTheWindowWithoutQuestionsAndKeepsTheEdits() {
    SKIP_WITHOUT_SIGNALS();
    SignalledWindow ending;
    WindowFixture& f = ending.f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    const RecoveryFile& file = ending.file;

    w.clearMemo();
    w.mtext->setFocus();
    typeText(w, QStringLiteral("N7 Z-40"));  // no time passes: nothing kept yet
    QVERIFY(!QFile::exists(file.path()));
    std::raise(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 60000);

    QVERIFY(f.dialogs.questions().empty());  // the discard question is not asked
    const std::optional<RecoveredText> kept = file.read();
    QVERIFY(kept);
    QCOMPARE(kept->text, QStringLiteral("N7 Z-40"));
}

// SIGTERM while Save ALL ZMU reads the cassette: the save runs to its end and its file is whole,
// then the window closes.
void RecoveryTest::aSignalDuringASaveLetsTheSaveFinish() {
    SKIP_WITHOUT_SIGNALS();
    SignalledWindow ending;
    WindowFixture& f = ending.f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    const RecoveryFile& file = ending.file;
    const QString image = ending.dir.filePath(QStringLiteral("backup.zmu"));
    f.dialogs.answerSave(image);
    bool raised = false;
    f.emulator.setExchangeHook([&](int exchange) {
        if (exchange == 300 && !raised) {
            raised = true;
            std::raise(SIGTERM);
        }
    });

    w.btnALLrd->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 120000);
    f.emulator.setExchangeHook({});

    QVERIFY(raised);
    QVERIFY(!w.busy());
    QCOMPARE(QFileInfo(image).size(), qint64{332090});  // the whole image, its listing empty
    QVERIFY(!QFile::exists(image + QStringLiteral(".partial")));
    QVERIFY(!QFile::exists(file.path()));  // no unsaved edits: nothing to keep
}

void RecoveryTest::theNextStartOffersTheText_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::newRow("English, Yes") << false << true
                                  << QStringLiteral(
                                         "Recover the unsaved text from 2026-12-17 09:05?");
    QTest::newRow("English, No") << false << false
                                 << QStringLiteral(
                                        "Recover the unsaved text from 2026-12-17 09:05?");
    QTest::newRow("Russian, Yes") << true << true
                                  << QStringLiteral(
                                         "Восстановить несохранённый текст от 2026-12-17 09:05?");
    QTest::newRow("Russian, No") << true << false
                                 << QStringLiteral(
                                        "Восстановить несохранённый текст от 2026-12-17 09:05?");
}

void RecoveryTest::theNextStartOffersTheText() {
    QFETCH(bool, russian);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QTemporaryDir dir;
    const RecoveryFile file(dir.filePath(QStringLiteral("unsaved-text.txt")));
    const QString text = QStringLiteral("N1 G1 X100\nN2 Z-20 \u00e9\u4e2d\n");
    QVERIFY(file.keep(text, QDateTime(QDate(2026, 12, 17), QTime(9, 5, 30))));

    WindowFixture f(WindowOptions{.startInRussian = russian});
    TForm1& w = f.window();
    w.show();
    auto* keeper = new RecoveryKeeper(w, file, f.appClock, 2000ms);
    f.dialogs.answerYesNo(yes);
    keeper->offerRecoveredText(f.dialogs, {});

    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    QCOMPARE(f.dialogs.questions()[0].text, question);
    if (yes) {
        // Back as typed text, every character as it was, and kept until written or given up.
        QCOMPARE(w.mtext->toPlainText(), text);
        QVERIFY(w.hasUnsavedEdits());
        QVERIFY(QFile::exists(file.path()));
    } else {
        QVERIFY(!w.mtext->toPlainText().contains(QStringLiteral("N1 G1 X100")));
        QVERIFY(!w.hasUnsavedEdits());
        QVERIFY(!QFile::exists(file.path()));
    }
}

// A signal while the offer waits for its answer: the file stays as it was for the next start.
void RecoveryTest::aTextNotAnsweredForStaysForTheNextStart() {
    QTemporaryDir dir;
    const RecoveryFile file(dir.filePath(QStringLiteral("unsaved-text.txt")));
    QVERIFY(file.keep(QStringLiteral("N5 X1"), QDateTime(QDate(2026, 12, 17), QTime(9, 5))));
    WindowFixture f;
    TForm1& w = f.window();
    w.show();
    auto* keeper = new RecoveryKeeper(w, file, f.appClock, 2000ms);
    EndingDialogs dialogs(f.dialogs);
    f.dialogs.answerYesNo(false);  // what a box closed by the signal returns

    keeper->offerRecoveredText(f.dialogs, [&] {
        endWithoutOperator(dialogs, &w, keeper);
        return dialogs.ending();
    });

    QVERIFY(!w.isVisible());
    const std::optional<RecoveredText> kept = file.read();
    QVERIFY(kept);
    QCOMPARE(kept->text, QStringLiteral("N5 X1"));
}

}  // namespace zmu::test

QTEST_MAIN(zmu::test::RecoveryTest)
#include "recovery_test.moc"
