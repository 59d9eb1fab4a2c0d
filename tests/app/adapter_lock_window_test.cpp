// SPDX-License-Identifier: GPL-3.0-or-later
// The window and another program on one adapter: while the other has it, the window's USB
// indicator stays red and its tooltip names the holder; once it is free, the window takes it.
#include <QLabel>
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

    void theHolderIsNamedUntilItLetsTheAdapterGo() {
        auto emulator = std::make_unique<AdapterEmulator>();
        emulator->plugIn();
        emulator->insertCassette();
        AdapterLockingBackend backend(std::move(emulator), "zmu");
        ScriptedDialogs dialogs;
        FixedAppClock appClock;
        SteppingLinkClock linkClock;
        QTemporaryDir programDir;
        WindowEnvironment env{backend,   dialogs,           appClock,
                              linkClock, programDir.path(), [](const QString&) {}};
        env.adapterRefusal = [&backend] { return backend.refusal(); };
        TForm1 window(env);
        window.Timer1->stop();
        const auto tick = [&window] {
            window.Timer1Timer();
            waitUntilIdle(window);
        };

        std::string whyNot;
        std::optional<AdapterLock> tool = AdapterLock::take("zmutool device save", whyNot);
        QVERIFY2(tool, whyNot.c_str());
        tick();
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

        tool.reset();
        tick();
        tick();
        QCOMPARE(window.usbOn->toolTip(), QString());
        QCOMPARE(window.usbOn->palette().color(QPalette::Window), kIndicatorGreen);
        // Now the window holds it: a device command is refused in its turn.
        QVERIFY(!AdapterLock::take("zmutool device save", whyNot));
        QVERIFY2(whyNot.starts_with("is in use by zmu (process "), whyNot.c_str());
    }

  private:
    QTemporaryDir runtimeFolder_;
};

}  // namespace zmu::test

QTEST_MAIN(zmu::test::AdapterLockWindowTest)
#include "adapter_lock_window_test.moc"
