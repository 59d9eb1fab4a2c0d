// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/box_fit.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zmu {

namespace {

// About a third of a small screen in the box's font.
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
    if (box.width() > most.width() || box.height() > most.height()) {
        box.setFixedSize(std::min(box.width(), most.width()),
                         std::min(box.height(), most.height()));
    }
    QRect placed = box.frameGeometry();
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height() + 1));
    box.move(placed.topLeft());
}

}  // namespace zmu
