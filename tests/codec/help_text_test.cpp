// SPDX-License-Identifier: GPL-3.0-or-later
// The help text as the text area receives it, and its sample program read as program text.
#include "codec/help_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/program_parser.h"
#include "codec/zone_checksum.h"
#include "codec_test_support.h"
#include "tests/support/crlf_lines.h"

namespace zmu {
namespace {

using test::crLfLines;
using test::FrameAt;

TEST(HelpText, BytesAndLines) {
    const std::string& text = helpText();
    // The size is in bytes of a one-byte code page. Any edit of the help text changes it, and may
    // also move the fixed line indexes used further down.
    EXPECT_EQ(text.size(), 4011u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 118);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 118);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 0);

    // The number of lines has to agree with the 118 carriage returns and 118 line feeds counted
    // above, and is asserted because fixed indexes up to 117 follow.
    const std::vector<std::string> lines = crLfLines(text);
    ASSERT_EQ(lines.size(), 118u);
    // Written as byte escapes, so the comparison does not depend on the encoding of this source
    // file.
    EXPECT_EQ(lines[0],
              "\xCA\xEE\xE4\xE8\xF0\xEE\xE2\xE0\xED\xE8\xE5 "
              "\xF3\xEF\xF0\xE0\xE2\xEB\xFF\xFE\xF9\xE8\xF5 "
              "\xF2\xE5\xF5\xED\xEE\xEB\xEE\xE3\xE8\xF7\xE5\xF1\xEA\xE8\xF5 "
              "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC");
    EXPECT_EQ(lines[36], " ");
    EXPECT_EQ(lines[49], " ");
    EXPECT_NE(lines[27].find('\xB9'), std::string::npos);  // numero sign
    // The Cyrillic letter here and the Latin X two lines further on look alike on screen, so their
    // byte values are checked.
    EXPECT_EQ(lines[72].back(), '\xD5');                   // Cyrillic capital Kha
    EXPECT_EQ(lines[74].back(), 'X');
    EXPECT_EQ(lines[78].back(), 'Z');
    EXPECT_NE(lines[82].find("-45`"), std::string::npos);
    EXPECT_NE(lines[83].find("+45`"), std::string::npos);
    EXPECT_TRUE(lines[117].empty());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The check for an empty line has to come before back(), which is undefined on an empty
        // string.
        if (i != 36 && i != 49 && !lines[i].empty()) {
            EXPECT_NE(lines[i].back(), ' ') << "line " << i + 1;
        }
    }
}

TEST(HelpText, SampleProgramGivesItsFramesAndChecksum) {
    const std::vector<std::string> lines = crLfLines(helpText());
    // Both searches match whole lines, including the leading space and the run of spaces in the
    // N202 line, so a change of layout in the help text is noticed here.
    const auto first = std::find(lines.begin(), lines.end(), "%12357");
    const auto last = std::find(lines.begin(), lines.end(), " N202   M30");
    // Both ends must be found before the range is built, since last + 1 past the end would be
    // undefined.
    ASSERT_NE(first, lines.end());
    ASSERT_NE(last, lines.end());
    const std::vector<std::string> program(first, last + 1);
    ASSERT_EQ(program.size(), 16u);
    EXPECT_EQ(helpTextExampleProgram(), program);  // what the demo cassette takes

    std::vector<std::uint16_t> buffer(test::kParseBufferWords);
    std::vector<std::string> errors;
    EXPECT_TRUE(parseProgramText(program, buffer, errors));
    EXPECT_TRUE(errors.empty());
    // Frame numbers follow the N numbers and leave gaps. A line with several words fills
    // consecutive frames: 15 to 19 are G77* X3100* Z-11000* F35* P100, where the last word has no
    // star and so has bit 15 set.
    EXPECT_TRUE(test::holdsExactly(buffer, {{0, 0x8600, 0x0001},
                                            {1, 0x8500, 0x0500},
                                            {2, 0x8400, 0x0003},
                                            {10, 0xB200, 0x43F8},
                                            {12, 0xC100, 0x1068},
                                            {15, 0x0300, 0x0077},
                                            {16, 0x0100, 0x0C1C},
                                            {17, 0x02FF, 0xD508},
                                            {18, 0x0800, 0x0023},
                                            {19, 0x8700, 0x0064},
                                            {22, 0x8200, 0x074E},
                                            {24, 0x8100, 0x0C80},
                                            {28, 0x0300, 0x0077},
                                            {29, 0x0100, 0x0C1C},
                                            {30, 0x0200, 0x2AF8},
                                            {31, 0x8700, 0x012C},
                                            {35, 0x8100, 0x02BC},
                                            {36, 0x9200, 0x051A},
                                            {202, 0x8400, 0x0030}}));
    // A span of fixed extent takes a pointer and a count equal to that extent, and the buffer has
    // to hold at least kChecksumWords words. The checksum is taken over these leading words just
    // as the parser left them.
    EXPECT_EQ(
        zoneChecksum(std::span<const std::uint16_t, kChecksumWords>(buffer.data(), kChecksumWords)),
        0x55B2);
}

}  // namespace
}  // namespace zmu
