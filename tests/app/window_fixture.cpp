// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/window_fixture.h"

#include <QLabel>
#include <QPalette>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <map>
#include <utility>

#include "codec/cp1251.h"
#include "session/demo_cassette.h"
#include "storage/utf8_path.h"

namespace zmu::test {

namespace {

// The clock of each window a fixture made, for helpers that get only the window.
std::map<const TForm1*, FixedAppClock*>& fixtureClocks() {
    // Created on first use and kept until the program ends. It owns neither windows nor clocks:
    // the fixture's constructor adds an entry and its destructor removes it.
    static std::map<const TForm1*, FixedAppClock*> clocks;
    return clocks;
}

}  // namespace

// The emulator is put into its starting state before the window exists, so the window never sees a
// half-prepared cassette. The members the environment is built from are declared before window_,
// so they outlive it.
WindowFixture::WindowFixture(WindowOptions options) {
    if (options.pluggedIn) {
        emulator.plugIn();
    } else {
        emulator.unplug();
    }
    if (options.formatted) {
        formatCassette(emulator);
    }
    if (options.cassetteInserted) {
        emulator.insertCassette();
    } else {
        emulator.removeCassette();
    }
    WindowEnvironment environment{emulator, dialogs, appClock, linkClock};
    environment.settings.programText.folder = programDir_.path();
    environment.settings.cassetteImage.folder = programDir_.path();
    environment.settings.language =
        options.startInRussian ? TextLanguage::Russian : TextLanguage::English;
    // Captures this, which stays valid because the fixture cannot be copied and destroys the
    // window before keptSettings.
    environment.keepSettings = [this](const WindowSettings& kept) { keptSettings.push_back(kept); };
    environment.demo = options.demo;
    if (options.archive) {
        environment.settings.archiveFolder =
            QString::fromStdString(utf8FromPath(options.archive->folder()));
        // Each opened archive gets its own time counter. It adds 60 before returning, so the first
        // two calls give 1709625660 and 1709625720.
        environment.openArchive = [](const QString& folder, bool recording) {
            return openArchiveFolder(
                folder, recording, RecorderIdentity{"zmu", "TEST-PC", "operator"}, QString(),
                [next = std::int64_t{1709625600}]() mutable { return next += 60; });
        };
    }
    window_ = std::make_unique<TForm1>(std::move(environment));
    fixtureClocks()[window_.get()] = &appClock;
    if (options.stopLinkTimer) {
        window_->Timer1->stop();
    }
}

// The body runs before the members are destroyed, so window_ still gives the key. A leftover entry
// would dangle and could match a later window at the same address.
WindowFixture::~WindowFixture() {
    fixtureClocks().erase(window_.get());
}

void letTimePass(const TForm1& window, std::chrono::milliseconds duration) {
    const auto found = fixtureClocks().find(&window);
    if (found != fixtureClocks().end()) {
        found->second->advance(duration);
    }
}

void FixedAppClock::after(std::chrono::milliseconds delay, QObject* context,
                          std::function<void()> call) {
    // The due time is absolute on this clock. Even a zero delay waits for the next advance().
    pending_.push_back({elapsed_ + delay, context, std::move(call)});
}

void FixedAppClock::advance(std::chrono::milliseconds duration) {
    // The clock jumps the whole way before any call runs. After advance(300) from zero, a call due
    // at 100 that schedules another with a delay of 50 makes it due at 350, not 150, so it waits.
    elapsed_ += duration;
    for (;;) {
        // Searched afresh on each pass, since a call may have added entries. Among equal due times
        // the one scheduled first wins.
        const auto due =
            std::min_element(pending_.begin(), pending_.end(),
                             [](const Pending& a, const Pending& b) { return a.due < b.due; });
        if (due == pending_.end() || due->due > elapsed_) {
            return;
        }
        // Moved out and erased before it runs, because the call may append to pending_ and
        // invalidate the iterator.
        const Pending fired = std::move(*due);
        pending_.erase(due);
        // The QPointer turns null when its object is destroyed, so that call is dropped.
        if (fired.context) {
            fired.call();
        }
    }
}

void WindowFixture::tick() {
    window_->Timer1Timer();
    waitUntilIdle(*window_);
}

bool WindowFixture::connect() {
    tick();
    tick();
    return usbColour() == QColor(0, 128, 0) && zmuColour() == QColor(0, 128, 0);
}

ZoneNames WindowFixture::shownNames() const {
    ZoneNames names;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        names[static_cast<std::size_t>(zone)] =
            cp1251::fromUtf8(window_->zoneList().shownName(zone).toStdString());
    }
    return names;
}

QColor WindowFixture::usbColour() const {
    return window_->usbOn->palette().color(QPalette::Window);
}

QColor WindowFixture::zmuColour() const {
    return window_->zmuOn->palette().color(QPalette::Window);
}

QColor WindowFixture::panelColour() const {
    return window_->PanelBot->palette().color(QPalette::Window);
}

// On a timeout QTRY_VERIFY records the failure and returns from this function only; the calling
// test carries on.
void waitUntilIdle(const TForm1& window) {
    // A whole cassette is many blocks, on a machine that may be loaded.
    QTRY_VERIFY(!window.busy());
}

QString shown(const std::string& cp1251) {
    return QString::fromStdString(cp1251::toUtf8(cp1251));
}

}  // namespace zmu::test
