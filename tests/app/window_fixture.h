// SPDX-License-Identifier: GPL-3.0-or-later
// A main window for tests: built on the adapter emulator (plugged in, with a formatted cassette
// inserted unless asked otherwise), scripted dialogs, a fixed date and a link clock that moves only
// when asked. The link monitor's timer is stopped after construction: tests tick it by hand.
#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Uglob.h"
#include "app/app_clock.h"
#include "link/adapter_emulator.h"
#include "session/archive_recorder.h"
#include "storage/catalog.h"
#include "tests/app/generous_waits.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/support/cassette_bytes.h"
#include "tests/support/stepping_link_clock.h"

namespace zmu::test {

// A fixed date, and pauses that pass only when the test lets time pass.
class FixedAppClock final : public AppClock {
  public:
    QDate date{2024, 3, 5};
    QDate today() const override { return date; }
    void after(std::chrono::milliseconds delay, QObject* context,
               std::function<void()> call) override;
    // Lets duration pass: the calls that fall due run, the earliest first.
    void advance(std::chrono::milliseconds duration);

  private:
    struct Pending {
        std::chrono::milliseconds due;
        QPointer<QObject> context;
        std::function<void()> call;
    };
    std::chrono::milliseconds elapsed_{0};
    std::vector<Pending> pending_;
};

struct WindowOptions {
    bool pluggedIn = true;
    bool cassetteInserted = true;
    bool formatted = true;        // every zone the empty image, empty catalog
    bool stopLinkTimer = true;    // ticks come from tick() only
    bool startInRussian = false;  // the language kept from the last run
    bool demo = false;            // the window as zmu-demo shows it
    // The program archive the window records into and History shows; none when nullptr. Records
    // are a minute apart, from 2024-03-05 08:00 UTC on.
    std::shared_ptr<archive::ProgramArchive> archive = nullptr;
};

class WindowFixture {
  public:
    explicit WindowFixture(WindowOptions options = {});
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    TForm1& window() { return *window_; }

    // One tick of the link monitor, as Timer1 would run it, and the catalog read it may start.
    void tick();
    // The two ticks that bring a fresh window to "cassette ready": discovery, then the status
    // request that reads the catalog. True when both indicators ended green.
    bool connect();

    // Every name the zone list shows, as Windows-1251 bytes (zone 0 first).
    ZoneNames shownNames() const;
    // Colours of the link indicators' background.
    QColor usbColour() const;
    QColor zmuColour() const;
    // The colour the indicators have before the first tick.
    QColor panelColour() const;

    // The start folder handed to the window (a fresh temporary folder).
    QString programDir() const { return programDir_.path(); }
    // The settings the window asked to keep for the next run, at each change in order.
    std::vector<WindowSettings> keptSettings;

    AdapterEmulator emulator;
    ScriptedDialogs dialogs;
    FixedAppClock appClock;
    SteppingLinkClock linkClock;

  private:
    QTemporaryDir programDir_;
    std::unique_ptr<TForm1> window_;
};

// Lets time pass on the clock of a window a fixture made, as an operator pausing does (nothing for
// another window).
void letTimePass(const TForm1& window, std::chrono::milliseconds duration);

// Lets the window's thread process its events until no command or tick runs: a handler returns
// once its job has started on the worker, and the rest of the command follows as events arrive.
void waitUntilIdle(const TForm1& window);

// Windows-1251 bytes as the window shows them, for readable tests.
QString shown(const std::string& cp1251);

}  // namespace zmu::test
