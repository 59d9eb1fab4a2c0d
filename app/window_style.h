// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts and colours of the main window.
#pragma once

#include <QColor>
#include <QFont>

namespace zmu {

inline const QColor kCream{255, 251, 240};
inline const QColor kIndicatorRed{255, 0, 0};
inline const QColor kIndicatorGreen{0, 128, 0};
// The zone list's marks: an empty zone's text, a zone whose checksum does not match.
inline const QColor kEmptyZoneText{128, 128, 128};
inline const QColor kMismatchBackground{255, 200, 200};
// The demo's line above the text area: amber, unlike anything the program on a cassette shows.
inline const QColor kDemoLineColour{0xFF, 0xC1, 0x07};

// Makes the Tahoma-compatible fonts that Wine ships available to the program when they are
// installed; fontconfig does not scan Wine's folder. Without them the nearest family is used.
// Also registers the fonts in the "fonts" folder beside the program, where the Windows build
// ships its bold face.
void registerWindowFonts();

// Bold fonts by character height in pixels.
QFont tahomaBold(int pixelHeight);
QFont systemBold(int pixelHeight);

// The fixed-pitch face the compare views line programs up in, at the system's size for it:
// DejaVu Sans Mono, which the Windows build ships beside the program (Windows has no face of its
// own with every Cyrillic letter in every version).
QFont fixedPitchFont();

}  // namespace zmu
