// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a text whose every line ends in CR LF, as the program's files and zmutool's output are.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zmu::test {

// The lines without their CR LF; a failure is recorded when text follows the last CR LF.
inline std::vector<std::string> crLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

}  // namespace zmu::test
