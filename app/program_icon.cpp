// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_icon.h"

#include <QString>

namespace zmu {

// Gathers eight PNG resources, 16 to 256 pixels square, into one icon so Qt can choose a fitting
// size.
QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/zmu-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace zmu
