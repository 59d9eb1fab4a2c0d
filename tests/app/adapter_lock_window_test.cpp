// SPDX-License-Identifier: GPL-3.0-or-later
// The window and another program on one adapter: the window holds it only while it uses it, so an
// idle window lets another program in; meanwhile the window's USB indicator is red and its tooltip
// names the holder, and once the adapter is free the window reads the cassette's catalog again.
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/Uglob.h"
#include "app/window_style.h"
#include "session/adapter_lock.h"
#include "session/adapter_locking_backend.h"
#include "session/demo_cassette.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {

class AdapterLockWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(runtimeFolder_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtimeFolder_.path().toUtf8());
    }

    void anIdleWindowLeavesTheAdapterToAnotherProgramAndReadsTheCassetteAgainAfter() {
        auto emulator = std::make_unique<AdapterEmulator>();
        AdapterEmulator& cassette = *emulator;
        cassette.plugIn();
        formatCassette(cassette);
        ZoneNames names{};
        names[0] = "OLD";
        writeCatalogToCassette(cassette, names);
        cassette.insertCassette();
        AdapterLockingBackend backend(std::move(emulator), "zmu");
        ScriptedDialogs dialogs;
        FixedAppClock appClock;
        SteppingLinkClock linkClock;
        QTemporaryDir programDir;
        WindowEnvironment env{backend, dialogs, appClock, linkClock};
        env.settings.programText.folder = programDir.path();
        env.adapterRefusal = [&backend] { return backend.refusal(); };
        TForm1 window(env);
        window.Timer1->stop();
        const auto tick = [&window] {
            window.Timer1Timer();
            waitUntilIdle(window);
        };
        const auto firstName = [&window] { return nameOf(window, 0); };
        tick();
        tick();
        QCOMPARE(window.usbOn->palette().color(QPalette::Window), kIndicatorGreen);
        QCOMPARE(firstName(), QStringLiteral("OLD"));

        // Between its ticks the window holds nothing: a nightly save may take the adapter.
        std::string whyNot;
        std::optional<AdapterLock> tool = AdapterLock::take("zmutool device save", whyNot);
        QVERIFY2(tool, whyNot.c_str());
        tick();
        // The reason is the same English sentence in both languages; the Russian tooltip says
        // what it means first.
        const QString english = window.usbOn->toolTip().replace(QChar::Nbsp, u' ');
        QVERIFY2(english.contains(QStringLiteral("The adapter is in use by zmutool device save")),
                 qPrintable(english));
        window.btnLangClick();
        tick();
        const QString tooltip = window.usbOn->toolTip().replace(QChar::Nbsp, u' ');
        QVERIFY2(tooltip.contains(QString::fromUtf8("Адаптер открыт в другой программе")),
                 qPrintable(tooltip));
        QVERIFY2(tooltip.contains(
                     QStringLiteral("The adapter is in use by zmutool device save (process ")),
                 qPrintable(tooltip));
        QVERIFY2(tooltip.contains(QStringLiteral("close it there first")), qPrintable(tooltip));
        QCOMPARE(window.usbOn->palette().color(QPalette::Window), kIndicatorRed);
        QCOMPARE(dialogs.messages().size(), std::size_t{0});

        // The other program changes the cassette meanwhile, then lets the adapter go.
        names[0] = "NEW";
        writeCatalogToCassette(cassette, names);
        tool.reset();
        tick();
        tick();
        QCOMPARE(window.usbOn->toolTip(), QString());
        QCOMPARE(window.usbOn->palette().color(QPalette::Window), kIndicatorGreen);
        QCOMPARE(window.zmuOn->palette().color(QPalette::Window), kIndicatorGreen);
        QCOMPARE(firstName(), QStringLiteral("NEW"));

        // Idle again, it holds nothing: a write by another program may even fall between two of
        // its ticks, and the next one reads the catalog all the same.
        tool = AdapterLock::take("zmutool device write", whyNot);
        QVERIFY2(tool, whyNot.c_str());
        names[0] = "NEWER";
        writeCatalogToCassette(cassette, names);
        tool.reset();
        tick();
        QCOMPARE(firstName(), QStringLiteral("NEWER"));
        QCOMPARE(window.usbOn->palette().color(QPalette::Window), kIndicatorGreen);
        QCOMPARE(dialogs.messages().size(), std::size_t{0});
    }

  private:
    QTemporaryDir runtimeFolder_;
};

}  // namespace zmu::test

QTEST_MAIN(zmu::test::AdapterLockWindowTest)
#include "adapter_lock_window_test.moc"
