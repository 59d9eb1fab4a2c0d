// SPDX-License-Identifier: GPL-3.0-or-later
// Captions that keep clear of their buttons' bevels in either language.
#pragma once

#include <QFont>

class QPushButton;

namespace zmu {

// A caption too wide for its button at the designed size is drawn a pixel or two smaller; the
// button keeps its place and size, and a caption that fits keeps the designed font.
void fitCaption(QPushButton& button, const QFont& designed);

}  // namespace zmu
