// SPDX-License-Identifier: GPL-3.0-or-later
// The window as an operator sees and drives it: zones by number rather than list rows, and input
// posted as the platform delivers it.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QPushButton;

namespace zmu {
class TForm1;
}

namespace zmu::test {

// What the zone list shows for a zone (0..79): its label, its program's name and the tooltip.
QString labelOf(const TForm1& window, int zone);
QString nameOf(const TForm1& window, int zone);
QString tooltipOf(const TForm1& window, int zone);
// Whether the zone's row is marked by a background (a checksum mismatch).
bool markedOf(const TForm1& window, int zone);

// A click on the zone's row, posted; a held click on edited text is let through. Waits until the
// window is idle.
void selectZone(TForm1& window, int zone);
// A click on a button, posted; waits until the command it starts has ended.
void press(TForm1& window, QPushButton* button);
// The zone selected, then Read from ZONE.
void readZone(TForm1& window, int zone);
// The text area's lines, as Windows-1251.
std::vector<std::string> textLines(const TForm1& window);

}  // namespace zmu::test
