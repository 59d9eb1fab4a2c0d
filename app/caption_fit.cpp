// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/caption_fit.h"

#include <QPushButton>

namespace zmu {

namespace {

// Smaller than this the caption no longer reads like its neighbours.
constexpr int kSmallestPixels = 10;

}  // namespace

void fitCaption(QPushButton& button, const QFont& designed) {
    QFont font = designed;
    button.setFont(font);
    // The size hint is the caption with the style's margins: what the button needs to show it.
    while (button.sizeHint().width() > button.width() && font.pixelSize() > kSmallestPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        button.setFont(font);
    }
}

}  // namespace zmu
