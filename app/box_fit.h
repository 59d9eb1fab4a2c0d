// SPDX-License-Identifier: GPL-3.0-or-later
// Boxes that fit the screen: a list of unbounded length goes into the box's details, and the text
// says how many items it holds.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zmu {

// Lists up to this many items stay in the box's text.
inline constexpr qsizetype kItemsShownInText = 20;

// The text a box shows and the details behind "Show Details...".
struct BoxText {
    QString text;
    QString details;
};

// A text longer than a box shows with its buttons on the screen keeps its beginning, ended with
// "…"; the whole text then leads the details. Any other text stays as it is.
BoxText fitBoxText(const QString& text, const QString& details);

// Keeps a box's window within the available part of its screen.
void keepOnScreen(QWidget& box);

}  // namespace zmu
