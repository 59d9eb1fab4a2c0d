// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/report_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zmu {
namespace {

// The lines a whole-cassette command appends are known by where they stand: zone numbers count
// only under the command's heading, so a number the operator typed stays program text.
TEST(CommandReportLines, ZoneNumbersCountOnlyUnderAHeading) {
    const std::vector<std::string> text = {"N1 X1", "Format ZMU",    "1",   " 2 ",
                                           "80",    "% \xCE. \xCA.", "7",   "N2 X2",
                                           "12",    "Katalog - OK",  "N3Z3"};
    const std::vector<bool> expected = {false, true,  true,  true, true, false,
                                        false, false, false, true, false};
    EXPECT_EQ(commandReportLines(text), expected);
    EXPECT_EQ(firstCommandReportLine(text), "Format ZMU");
    EXPECT_EQ(firstCommandReportLine({"N1 X1", "5", "N2 X2"}), "");
}

}  // namespace
}  // namespace zmu
