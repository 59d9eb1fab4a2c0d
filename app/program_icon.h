// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon, built into the program so that the window shows it wherever it runs from,
// installed or straight from the build folder.
#pragma once

#include <QIcon>

namespace zmu {

// The icon in every size the package installs.
QIcon programIcon();

}  // namespace zmu
