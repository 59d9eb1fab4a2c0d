// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/box_fit.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zmu {

namespace {

// At a box's widest, 600 characters wrap to about 15 lines: with its buttons the box stays well
// within a 768 px screen.
constexpr qsizetype kLongestText = 600;
constexpr qsizetype kMostLines = 16;

}  // namespace

BoxText fitBoxText(const QString& text, const QString& details) {
    const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
    if (text.size() <= kLongestText && lines <= kMostLines) {
        return {text, details};
    }
    qsizetype cut = std::min(text.size(), kLongestText);
    // And no more than kMostLines lines of it.
    qsizetype lineEnd = -1;
    for (qsizetype line = 0; line < kMostLines; ++line) {
        lineEnd = text.indexOf(QLatin1Char('\n'), lineEnd + 1);
        if (lineEnd < 0 || lineEnd >= cut) {
            break;
        }
    }
    if (lineEnd >= 0 && lineEnd < cut) {
        cut = lineEnd;
    }
    QString whole = text;
    if (!details.isEmpty()) {
        whole += QStringLiteral("\n\n") + details;
    }
    return {text.left(cut) + QChar(0x2026), whole};
}

void keepOnScreen(QWidget& box) {
    QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect room = screen->availableGeometry();
    // The frame's edges and title bar come on top of the box's own size.
    const QSize frame = box.frameGeometry().size() - box.geometry().size();
    const QSize most(room.width() - frame.width(), room.height() - frame.height());
    const QSize size = box.size().boundedTo(most);
    if (size != box.size()) {
        box.setFixedSize(size);
    }
    // Moved in where it would reach past an edge, reckoned with the size just asked for (the
    // window may not have taken it yet).
    const QPoint corner = box.frameGeometry().topLeft();
    const int left = std::max(
        room.left(), std::min(corner.x(), room.right() + 1 - size.width() - frame.width()));
    const int top = std::max(
        room.top(), std::min(corner.y(), room.bottom() + 1 - size.height() - frame.height()));
    box.move(left, top);
}

}  // namespace zmu
