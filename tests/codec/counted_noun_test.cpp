// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/counted_noun.h"

#include <gtest/gtest.h>

namespace zmu {
namespace {

// Each row gives a number and the whole phrase expected in both languages, and one loop puts every
// row through englishCount and russianCount.
struct CountCase {
    std::size_t count;
    const char* english;
    const char* russian;
};

TEST(CountedNoun, TheNounTakesTheFormItsNumberAsks) {
    // English uses the singular for 1 alone, so 21 and 101 are plural. Russian goes by the last
    // digit, 1 or 2 to 4 or the rest, except that 11 to 14 take the third form: 101 differs from
    // 111.
    const CountCase cases[] = {
        {0, "0 warnings", "0 предупреждений"},       {1, "1 warning", "1 предупреждение"},
        {2, "2 warnings", "2 предупреждения"},       {4, "4 warnings", "4 предупреждения"},
        {5, "5 warnings", "5 предупреждений"},       {11, "11 warnings", "11 предупреждений"},
        {12, "12 warnings", "12 предупреждений"},    {14, "14 warnings", "14 предупреждений"},
        {21, "21 warnings", "21 предупреждение"},    {22, "22 warnings", "22 предупреждения"},
        {25, "25 warnings", "25 предупреждений"},    {101, "101 warnings", "101 предупреждение"},
        {111, "111 warnings", "111 предупреждений"}, {112, "112 warnings", "112 предупреждений"},
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(englishCount(c.count, "warning", "warnings"), c.english) << c.count;
        EXPECT_EQ(russianCount(c.count, "предупреждение", "предупреждения", "предупреждений"),
                  c.russian)
            << c.count;
    }
}

}  // namespace
}  // namespace zmu
