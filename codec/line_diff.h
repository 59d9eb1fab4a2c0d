// SPDX-License-Identifier: GPL-3.0-or-later
// A line-by-line difference of two texts (a longest common subsequence of lines), for showing two
// programs side by side or as a unified diff.
#pragma once

#include <string>
#include <vector>

namespace zmu {

struct DiffLine {
    enum class Kind { Same, Removed, Added };
    Kind kind = Kind::Same;
    int firstLine = -1;   // the line's index in the first text (Same, Removed), else -1
    int secondLine = -1;  // in the second text (Same, Added), else -1
};

// The edit script from first to second; within a run of changes the removed lines come before the
// added ones.
std::vector<DiffLine> diffLines(const std::vector<std::string>& first,
                                const std::vector<std::string>& second);

// The unified diff as `diff -u` prints it: the "---" and "+++" header lines, then hunks with
// `context` lines of context around each change. No lines when the texts are the same.
std::vector<std::string> unifiedDiff(const std::vector<std::string>& first,
                                     const std::vector<std::string>& second,
                                     const std::string& firstName, const std::string& secondName,
                                     int context = 3);

}  // namespace zmu
