// The help text that the text area shows at start.
#pragma once

#include <string>

namespace zmu {

// 118 lines, each followed by CR LF, the last one empty: 4011 bytes of Windows-1251.
const std::string& helpText();

}  // namespace zmu
