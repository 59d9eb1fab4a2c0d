// Program text files: Windows-1251 bytes with CR LF between lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zmu {

// Splits file bytes into lines: CR LF, a lone CR and a lone LF each end a line; a zero byte ends
// the text. A final line end does not start another line.
std::vector<std::string> splitTextLines(std::string_view bytes);

// The text area's text made from lines: each line followed by CR LF.
std::string joinTextLines(const std::vector<std::string>& lines);

}  // namespace zmu
