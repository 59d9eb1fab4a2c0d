// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/posted_input.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>

namespace zmu::test {

namespace {

// The global point reflects where the widget is now; moving the widget afterwards leaves it stale.
Click clickAt(QWidget* target, QPoint local) {
    return {target, local, target->mapToGlobal(local)};
}

}  // namespace

Click clickOn(QWidget* target) {
    return clickAt(target, target->rect().center());
}

// visualRect is in viewport coordinates, so the viewport is the target. The row is not scrolled
// into view here.
Click clickOnRow(QAbstractItemView* view, int row) {
    return clickAt(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
}

void postMouse(const Click& click, QEvent::Type type, Qt::MouseButton button,
               Qt::MouseButtons held) {
    // The event queue takes ownership of the event and deletes it after delivery, hence the plain
    // new.
    QCoreApplication::postEvent(
        click.target, new QMouseEvent(type, QPointF(click.local), QPointF(click.global), button,
                                      held, Qt::NoModifier));
}

void post(const Click& click) {
    postMouse(click, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    postMouse(click, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

void postKey(QWidget* target, int key) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// The queued connection defers the call even when the caller is already on the context's thread;
// it is dropped if the context is destroyed first.
void postCall(QObject* context, std::function<void()> call) {
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
}

}  // namespace zmu::test
