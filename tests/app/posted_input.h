// SPDX-License-Identifier: GPL-3.0-or-later
// Input as the platform delivers it: events posted to the window's event queue, to be handled
// whenever the window's thread next processes its events. Where an event goes is worked out on the
// window's thread beforehand; posting it is safe from any thread (the adapter emulator's exchange
// hook runs on the command's worker).
#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractItemView;

namespace zmu::test {

struct Click {
    QPointer<QWidget> target;
    QPoint local;
    QPoint global;
};

// A left click at the widget's centre, or on a row of a list (its first cell).
Click clickOn(QWidget* target);
Click clickOnRow(QAbstractItemView* view, int row);

// One mouse event at the click's place: button is the one that changed, held those down after it.
void postMouse(const Click& click, QEvent::Type type, Qt::MouseButton button,
               Qt::MouseButtons held);
// Press, then release, of the left button.
void post(const Click& click);
void postKey(QWidget* target, int key);
// Runs call on the thread of context, queued behind everything posted before it.
void postCall(QObject* context, std::function<void()> call);

}  // namespace zmu::test
