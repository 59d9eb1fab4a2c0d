// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/operator_verbs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <chrono>

#include "app/Uglob.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {

namespace {

// Maps the zone number to its table row through rowOfZone, so the label, tooltip, mark and click
// lookups agree on where a zone sits. QTableWidget::item returns null for a cell that has no item,
// and labelOf, tooltipOf and markedOf dereference the result directly, so the zone and column must
// name a filled cell.
QTableWidgetItem* cell(const TForm1& window, int zone, int column) {
    return window.zoneList().table()->item(rowOfZone(zone), column);
}

}  // namespace

QString labelOf(const TForm1& window, int zone) {
    return cell(window, zone, 0)->text();
}

QString nameOf(const TForm1& window, int zone) {
    return window.zoneList().shownName(zone);
}

QString tooltipOf(const TForm1& window, int zone) {
    return cell(window, zone, 0)->toolTip();
}

// An item without a background gives an invalid QVariant for this role, so a background of any
// colour on the label cell counts as marked.
bool markedOf(const TForm1& window, int zone) {
    return cell(window, zone, 0)->data(Qt::BackgroundRole).isValid();
}

int selectedZone(const TForm1& window) {
    return window.zoneList().selectedZone();
}

Click clickOnZone(TForm1& window, int zone, int column) {
    QTableWidget* list = window.zoneList().table();
    QTableWidgetItem* item = cell(window, zone, column);
    // Scrolling comes first because visualItemRect is relative to the viewport and shifts with it.
    // The point holds only until the list scrolls again or the window moves.
    list->scrollToItem(item);
    const QPoint local = list->visualItemRect(item).center();
    return {list->viewport(), local, list->viewport()->mapToGlobal(local)};
}

void selectZone(TForm1& window, int zone) {
    // Taken before the click is handled, so that the wait below depends on the state the click
    // met.
    const bool edited = window.hasUnsavedEdits();
    post(clickOnZone(window, zone));
    QCoreApplication::processEvents();
    if (edited) {
        // The click waits to see whether a double click follows before it asks about the edits.
        letTimePass(window, std::chrono::milliseconds(QApplication::doubleClickInterval()));
    }
    waitUntilIdle(window);
}

void doubleClickZone(TForm1& window, int zone) {
    const Click click = clickOnZone(window, zone);
    // With the two events below, the list receives press, release, double click, release.
    post(click);
    // The second press of a double click comes as a double-click event.
    postMouse(click, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    postMouse(click, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    waitUntilIdle(window);
}

// Returns before the menu has opened: the queued call fills the result later, so a caller must let
// events run before reading it. The shared pointer keeps the result alive for whichever of the two
// finishes last.
std::shared_ptr<ShownMenu> chooseFromZoneMenu(TForm1& window, int zone, const QString& actionName) {
    auto shown = std::make_shared<ShownMenu>();
    // The right click is queued ahead of the call below, so the menu is up by the time the call
    // looks for it.
    rightClickZone(window, zone);
    // Runs in the menu's own event loop.
    postCall(&window, [shown, actionName] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without an open menu the result keeps its defaults: opened false and no texts.
        if (menu == nullptr) {
            return;
        }
        shown->opened = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                shown->texts << action->text();
            }
            // The loop goes on after a match so that texts lists the whole menu.
            if (!actionName.isEmpty() && action->objectName() == actionName) {
                chosen = action;
            }
        }
        if (chosen == nullptr) {
            menu->close();
            return;
        }
        const QPoint item = menu->actionGeometry(chosen).center();
        // The click is posted, not sent, so the menu handles it after this call has returned.
        post(Click{menu, item, menu->mapToGlobal(item)});
    });
    return shown;
}

void rightClickZone(TForm1& window, int zone) {
    const Click click = clickOnZone(window, zone);
    postMouse(click, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    // A right press posted straight to a widget brings no context menu request of its own, so one
    // is queued between press and release.
    QCoreApplication::postEvent(
        click.target, new QContextMenuEvent(QContextMenuEvent::Mouse, click.local, click.global));
    postMouse(click, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
}

// The character travels as the event's text, which is why its key code can stay unknown. "A\n"
// queues four events: press and release for "A", then press and release for Return.
void typeText(TForm1& window, const QString& text) {
    for (const QChar character : text) {
        if (character == QLatin1Char('\n')) {
            postKey(window.mtext, Qt::Key_Return);
            continue;
        }
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QCoreApplication::postEvent(
                window.mtext,
                new QKeyEvent(type, Qt::Key_unknown, Qt::NoModifier, QString(character)));
        }
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    waitUntilIdle(window);
}

// The text of an answer is used for Kind::Name alone.
void queueAnswers(WindowFixture& fixture, std::initializer_list<Answer> answers) {
    for (const Answer& given : answers) {
        switch (given.kind) {
            case Answer::Kind::Yes:
                fixture.dialogs.answerYesNo(true);
                break;
            case Answer::Kind::No:
                fixture.dialogs.answerYesNo(false);
                break;
            case Answer::Kind::Name:
                fixture.dialogs.answerInput(given.text);
                break;
            case Answer::Kind::CancelName:
                fixture.dialogs.cancelInput();
                break;
        }
    }
}

void writeZone(WindowFixture& fixture, int zone, const std::string& cp1251Text,
               std::initializer_list<Answer> answers) {
    TForm1& window = fixture.window();
    // Selected before the text is set, because a click in the zone list can clear the text area.
    selectZone(window, zone);
    window.setMemoText(cp1251Text);
    // Queued before the press, which returns only when the command has ended and its boxes have
    // already been answered.
    queueAnswers(fixture, answers);
    press(window, window.btnKwr);
}

void press(TForm1& window, QPushButton* button) {
    post(clickOn(button));
    // Delivers the click first, so that the command has begun when the wait looks for idleness.
    QCoreApplication::processEvents();
    waitUntilIdle(window);
}

void readZone(TForm1& window, int zone) {
    selectZone(window, zone);
    press(window, window.btnKrd);
}

std::vector<std::string> textLines(const TForm1& window) {
    return window.memoLines();
}

}  // namespace zmu::test
