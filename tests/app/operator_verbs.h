// SPDX-License-Identifier: GPL-3.0-or-later
// The window as an operator sees and drives it: zones by number rather than list rows, and input
// posted as the platform delivers it.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/posted_input.h"

class QPushButton;

namespace zmu {
class TForm1;
}

namespace zmu::test {

class WindowFixture;

// What the zone list shows for a zone (0..79): its label, its program's name and the tooltip.
QString labelOf(const TForm1& window, int zone);
QString nameOf(const TForm1& window, int zone);
QString tooltipOf(const TForm1& window, int zone);
// Whether the zone's row is marked by a background (a checksum mismatch).
bool markedOf(const TForm1& window, int zone);

// The zone whose row the zone list has selected.
int selectedZone(const TForm1& window);

// A click on the zone's row, posted; a held click on edited text is let through. Waits until the
// window is idle.
void selectZone(TForm1& window, int zone);
// A double click on the zone's row, posted, and the read it starts run to its end.
void doubleClickZone(TForm1& window, int zone);
// A right click on the zone's row as X11 delivers it (press, the context menu request, release),
// posted: the menu opens once the window takes its events.
void rightClickZone(TForm1& window, int zone);
// What the zone list's menu showed, filled in while it is open.
struct ShownMenu {
    bool opened = false;
    QStringList texts;  // the items' texts, separators left out
};
// A right click on a zone's row, and once the menu is open a click on its item actionName (an
// action's object name). With no actionName, or one the menu lacks, the menu is closed.
std::shared_ptr<ShownMenu> chooseFromZoneMenu(TForm1& window, int zone, const QString& actionName);
// Where a click on the zone's row lands (column 0: its label, 1: its name), worked out now, for a
// test that posts it later, e.g. while a command runs.
Click clickOnZone(TForm1& window, int zone, int column = 0);
// A click on a button, posted; waits until the command it starts has ended.
void press(TForm1& window, QPushButton* button);
// The zone selected, then Read from ZONE.
void readZone(TForm1& window, int zone);
// Keys typed into the text area, posted one a character (a line break is Return); waits until the
// window has taken them.
void typeText(TForm1& window, const QString& text);

// One answer to a box a command shows, in the order the boxes come.
struct Answer {
    enum class Kind { Yes, No, Name, CancelName };
    Kind kind;
    QString text = {};  // the name typed, for Kind::Name

    static Answer yes() { return {Kind::Yes}; }
    static Answer no() { return {Kind::No}; }
    static Answer name(const QString& typed) { return {Kind::Name, typed}; }
    static Answer cancelName() { return {Kind::CancelName}; }
};
// Queues the answers on the window's scripted dialogs.
void queueAnswers(WindowFixture& fixture, std::initializer_list<Answer> answers);

// The zone selected, its text set as Windows-1251 (as a load would leave it), and Write to ZONE
// pressed with the answers queued for its questions and name box; waits until the command ends.
void writeZone(WindowFixture& fixture, int zone, const std::string& cp1251Text,
               std::initializer_list<Answer> answers);

// The text area's lines, as Windows-1251.
std::vector<std::string> textLines(const TForm1& window);

}  // namespace zmu::test
