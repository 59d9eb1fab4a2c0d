// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/text_lines.h"

namespace zmu {

// Puts kLineEnd after each line rather than between lines, so joining "A" and "B" gives
// "A\r\nB\r\n".
void appendTextLine(std::string& text, std::string_view line) {
    text.append(line);
    text.append(kLineEnd);
}

std::string joinTextLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        appendTextLine(text, line);
    }
    return text;
}

}  // namespace zmu
