// The text area's zoom, kept between runs in the user's settings next to the last folder.
#pragma once

namespace zmu {

// The font size of the text area in pixels as last chosen; 0 when none was kept.
int lastTextPixelSize();
void rememberTextPixelSize(int pixelSize);

}  // namespace zmu
