// SPDX-License-Identifier: GPL-3.0-or-later
// The line difference behind the side-by-side view and zmutool's unified diff.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/line_diff.h"

namespace zmu {
namespace {

using Lines = std::vector<std::string>;

// The second text rebuilt from the first and the script: a script that loses or invents a line
// cannot do it.
Lines apply(const Lines& first, const Lines& second, const std::vector<DiffLine>& script) {
    Lines result;
    // Index of the next line of the first text that the script has to mention. Same and Removed
    // both use up one, so these lines must come in order without gaps or repeats.
    int firstNext = 0;
    for (const DiffLine& line : script) {
        switch (line.kind) {
            case DiffLine::Kind::Same:
                // The increment sits inside the macro, which evaluates its arguments once.
                EXPECT_EQ(line.firstLine, firstNext++);
                EXPECT_EQ(first[static_cast<std::size_t>(line.firstLine)],
                          second[static_cast<std::size_t>(line.secondLine)]);
                result.push_back(second[static_cast<std::size_t>(line.secondLine)]);
                break;
            case DiffLine::Kind::Removed:
                EXPECT_EQ(line.firstLine, firstNext++);
                break;
            // Adds a line without moving firstNext. A wrong or misplaced secondLine shows when the
            // caller compares the result with the second text.
            case DiffLine::Kind::Added:
                result.push_back(second[static_cast<std::size_t>(line.secondLine)]);
                break;
        }
    }
    // Catches a removed line that the script leaves out: the rebuilt text would still be right,
    // but firstNext would end short of the size of the first text.
    EXPECT_EQ(firstNext, static_cast<int>(first.size()));
    return result;
}

struct DiffCase {
    const char* name;
    Lines first;
    Lines second;
    // Equals both lengths together minus twice the longest common subsequence. For RepeatedLines
    // that subsequence has 3 lines, such as x y x, so 4 + 4 - 6 = 2.
    int changes;  // removed plus added lines of a shortest script
};

// Rebuilding alone is not enough, because removing all lines and adding all others would pass it.
// The count of changes rules that out: for Equal it would be 6 instead of 0.
TEST(LineDiff, TheScriptTurnsTheFirstTextIntoTheSecondWithTheFewestChanges) {
    const DiffCase cases[] = {
        {"Equal", {"%0", "N1 G1", "^"}, {"%0", "N1 G1", "^"}, 0},
        {"BothEmpty", {}, {}, 0},
        {"FirstEmpty", {}, {"a", "b"}, 2},
        {"SecondEmpty", {"a", "b"}, {}, 2},
        {"OneLineChanged", {"%0", "N1 X10", "N2 Z5", "^"}, {"%0", "N1 X12", "N2 Z5", "^"}, 2},
        {"LineInserted", {"a", "b", "c"}, {"a", "b", "x", "c"}, 1},
        {"LineRemoved", {"a", "b", "c", "d"}, {"a", "c", "d"}, 1},
        {"RepeatedLines", {"x", "x", "y", "x"}, {"x", "y", "x", "x"}, 2},
        {"AllDifferent", {"a", "b"}, {"c", "d", "e"}, 5},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DiffLine> script = diffLines(c.first, c.second);
        EXPECT_EQ(apply(c.first, c.second, script), c.second);
        int changes = 0;
        for (const DiffLine& line : script) {
            changes += line.kind == DiffLine::Kind::Same ? 0 : 1;
        }
        EXPECT_EQ(changes, c.changes);
    }
}

TEST(UnifiedDiff, PrintsHunksAsDiffDoes) {
    const Lines first = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    Lines second = first;
    second[1] = "two";
    second.erase(second.begin() + 10);  // "11"
    const Lines expected = {
        "--- a",           "+++ b",                                    //
        "@@ -1,5 +1,5 @@", " 1",    "-2", "+two", " 3",  " 4",  " 5",  //
        "@@ -8,5 +8,4 @@", " 8",    " 9", " 10",  "-11", " 12",
    };
    EXPECT_EQ(unifiedDiff(first, second, "a", "b"), expected);
}

TEST(UnifiedDiff, ChangesCloseTogetherShareAHunkAndEmptySidesCountFromTheLineBefore) {
    // With one line of context, b serves as context after the first change and before the second,
    // so both share one hunk.
    EXPECT_EQ(unifiedDiff({"a", "b", "c"}, {"A", "b", "C"}, "x", "y", 1),
              (Lines{"--- x", "+++ y", "@@ -1,3 +1,3 @@", "-a", "+A", " b", "-c", "+C"}));
    // An empty side gives the number of the line before it and a count of 0, here 0,0. A count of
    // 1 is left out, hence +1 alone.
    EXPECT_EQ(unifiedDiff({}, {"new"}, "x", "y"),
              (Lines{"--- x", "+++ y", "@@ -0,0 +1 @@", "+new"}));
    EXPECT_EQ(unifiedDiff({"a", "b"}, {"a"}, "x", "y", 0),
              (Lines{"--- x", "+++ y", "@@ -2 +1,0 @@", "-b"}));
    // Equal texts give no output, not even the two header lines.
    EXPECT_TRUE(unifiedDiff({"same"}, {"same"}, "x", "y").empty());
}

TEST(LineDiff, AThousandLineProgramWithOneChangeIsOneRemovedAndOneAddedLine) {
    Lines first;
    for (int i = 0; i < 1000; ++i) {
        // The N number makes each line unique, so there is just one shortest way to match the two
        // texts.
        first.push_back("N" + std::to_string(i) + " G1 X" + std::to_string(i % 7));
    }
    Lines second = first;
    second[500] = "N500 G0";
    const std::vector<DiffLine> script = diffLines(first, second);
    // 999 lines stay the same and the changed one counts twice, as removed and as added. Asserted
    // before the fixed indexes are used.
    ASSERT_EQ(script.size(), 1001u);
    // Entries 0 to 499 are the unchanged lines, so the change starts at 500, with the removal
    // before the addition.
    EXPECT_EQ(script[500].kind, DiffLine::Kind::Removed);
    EXPECT_EQ(script[501].kind, DiffLine::Kind::Added);
    EXPECT_EQ(script[501].secondLine, 500);
}

}  // namespace
}  // namespace zmu
