// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/arguments.h"

#include <gtest/gtest.h>

namespace zmu::tool {
namespace {

// The first list holds flags that stand alone, the second options that take a value; the cases
// below rely on "--force" being in the first and "--name" in the second.
const OptionSpec kSpec{{"--force", "--all-frames"}, {"--name", "-o"}};

TEST(ParseArguments, SeparatesWordsFlagsAndValuesInAnyOrder) {
    std::string error;
    // A value may follow as the next word or after "=". A lone "-" is an ordinary word, while "--"
    // is dropped and ends the options, so the "--all-frames" behind it becomes positional and the
    // flag stays unset.
    const auto parsed = parseArguments({"--force", "image.zmu", "-o", "out.txt", "105",
                                        "--name=VAL 12", "-", "--", "--all-frames"},
                                       kSpec, error);
    ASSERT_TRUE(parsed.has_value()) << error;
    EXPECT_EQ(parsed->positional,
              (std::vector<std::string>{"image.zmu", "105", "-", "--all-frames"}));
    EXPECT_TRUE(parsed->has("--force"));
    EXPECT_FALSE(parsed->has("--all-frames"));
    EXPECT_EQ(parsed->value("-o"), "out.txt");
    EXPECT_EQ(parsed->value("--name"), "VAL 12");
    EXPECT_FALSE(parsed->help);
}

TEST(ParseArguments, EmptyNameAndHelpAreAccepted) {
    std::string error;
    // An empty word after --name counts as its value, unlike a missing word, which is refused
    // below.
    const auto parsed = parseArguments({"--name", "", "-h"}, kSpec, error);
    ASSERT_TRUE(parsed.has_value()) << error;
    EXPECT_EQ(parsed->value("--name"), "");
    EXPECT_TRUE(parsed->help);
}

struct BadCase {
    std::vector<std::string> args;
    const char* errorPart;
};

class ParseArgumentsRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParseArgumentsRefuses, WithAMessageNamingTheOption) {
    std::string error;
    EXPECT_FALSE(parseArguments(GetParam().args, kSpec, error).has_value());
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
}

// "--force=yes" is refused as unknown because a flag takes no value, and a repeated option is an
// error instead of the last one winning.
INSTANTIATE_TEST_SUITE_P(Cases, ParseArgumentsRefuses,
                         ::testing::Values(BadCase{{"--frce"}, "unknown option '--frce'"},
                                           BadCase{{"a", "--name"}, "'--name' needs a value"},
                                           BadCase{{"-o", "a", "-o", "b"}, "'-o' given twice"},
                                           BadCase{{"--force=yes"}, "unknown option"},
                                           BadCase{{"-x"}, "unknown option '-x'"}));

}  // namespace
}  // namespace zmu::tool
