// SPDX-License-Identifier: GPL-3.0-or-later
// One frame written as program text, the frame words it gives, and how the decoder shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/frame_token.h"
#include "codec/program_parser.h"
#include "codec/zone_decoder.h"
#include "codec_test_support.h"

namespace zmu {
namespace {

using test::FrameAt;

// The control word, as the cases below show it: bit 15 is set unless the text has a star, bits 12
// to 14 hold the flags (0x1000 for >, 0x2000 for <, 0x3000 for #, 0x4000 for the quote), bits 8 to
// 11 hold the letter code (X 1, Z 2, G 3, M 4, S 5, T 6, P 7, F 8) and the low byte holds the top
// 8 bits of the 24-bit value. So #Z17400 gives 0x8000 + 0x3000 + 0x0200 = 0xB200.
struct EncodingCase {
    std::string text;
    std::uint16_t control;
    // Low 16 bits of the value. X, Z, F and P are stored in two's complement binary, while G, M, S
    // and T take one decimal digit per nibble: S123456 splits into 0x12 in the control word and
    // 0x3456 here.
    std::uint16_t value;
    // The frame text of the all-frames view; empty when it is the text itself.
    std::string shownAs;
};

// GoogleTest finds this by argument-dependent lookup and prints the program text in a failure
// instead of the raw bytes of the struct.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << "«" << c.text << "»";
}

// Both tests below run over the same cases, so a new case has to hold for the parser and for the
// decoder.
class FrameEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(FrameEncoding, TextGivesTheFrameWords) {
    const EncodingCase& c = GetParam();
    std::vector<std::uint16_t> buffer(test::kParseBufferWords);
    std::vector<std::string> errors;
    EXPECT_TRUE(parseProgramText({c.text}, buffer, errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(test::holdsExactly(buffer, {FrameAt{0, c.control, c.value}}));
}

TEST_P(FrameEncoding, DecoderShowsTheFrame) {
    const EncodingCase& c = GetParam();
    // The zone is built from the expected words, not from the parser's output, so a parser failure
    // cannot hide or cause a decoder failure.
    const auto zone = test::zoneWith({FrameAt{0, c.control, c.value}}, 1);
    const std::vector<std::string> lines = decodeZone(zone, 1, 0, DecodeView::AllFrames);
    // Texts that reduce to the same words cannot be told apart again: 5X is stored as X with 0 and
    // comes back as X0, so such a case needs its own shownAs.
    const std::string shown = c.shownAs.empty() ? c.text : c.shownAs;
    // Asserted rather than expected, because lines[1] is read next. The frame's own line is the
    // middle one of three.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], " N0   " + shown + " ");
}

// Z-11000* shows all the parts at once: the star clears bit 15, Z gives 0x0200, and -11000 is
// 0xFFD508 in 24 bits, which leaves 0xFF in the control word and 0xD508 in the value. A quoted X
// and a U are the same frame, shown as U, while a quoted G keeps its quote.
INSTANTIATE_TEST_SUITE_P(
    WorkedEncodings, FrameEncoding,
    testing::Values(
        EncodingCase{"G77", 0x8300, 0x0077, ""}, EncodingCase{"G77*", 0x0300, 0x0077, ""},
        EncodingCase{"X3100*", 0x0100, 0x0C1C, ""}, EncodingCase{"Z-11000*", 0x02FF, 0xD508, ""},
        EncodingCase{"F35*", 0x0800, 0x0023, ""}, EncodingCase{"P100", 0x8700, 0x0064, ""},
        EncodingCase{"#Z17400", 0xB200, 0x43F8, ""}, EncodingCase{"U4200", 0xC100, 0x1068, ""},
        EncodingCase{"\"X4200", 0xC100, 0x1068, "U4200"},
        EncodingCase{">Z1306", 0x9200, 0x051A, ""}, EncodingCase{"<X5", 0xA100, 0x0005, ""},
        EncodingCase{"T1", 0x8600, 0x0001, ""}, EncodingCase{"S500", 0x8500, 0x0500, ""},
        EncodingCase{"S123456", 0x8512, 0x3456, ""}, EncodingCase{"X-1", 0x81FF, 0xFFFF, ""},
        EncodingCase{"X-8388608", 0x8180, 0x0000, ""}, EncodingCase{"\"G1", 0xC300, 0x0001, ""}));

// What reading a token from its end implies.
INSTANTIATE_TEST_SUITE_P(
    RightToLeftReading, FrameEncoding,
    testing::Values(
        EncodingCase{"X2000", 0x8100, 0x07D0, ""}, EncodingCase{"5X", 0x8100, 0x0000, "X0"},
        EncodingCase{"X-5", 0x81FF, 0xFFFB, ""}, EncodingCase{"-X5", 0x8100, 0x0005, "X5"},
        EncodingCase{"G-5", 0x8300, 0x0005, "G5"}, EncodingCase{"G7-7", 0x8300, 0x0707, "G707"},
        EncodingCase{"X1*2", 0x0100, 0x000C, "X12*"}, EncodingCase{"*X12", 0x0100, 0x000C, "X12*"},
        EncodingCase{"X8388608", 0x8180, 0x0000, "X-8388608"},
        EncodingCase{"W-3", 0xC2FF, 0xFFFD, ""}, EncodingCase{"#\"M30", 0xF400, 0x0030, ""},
        EncodingCase{"<>F2", 0xB800, 0x0002, "#F2"},
        EncodingCase{"\"#T12", 0xF600, 0x0012, "#\"T12"},
        EncodingCase{"S999999", 0x8599, 0x9999, ""}, EncodingCase{"M0000003", 0x8400, 0x0003, "M3"},
        EncodingCase{"X1234567", 0x8112, 0xD687, ""},
        EncodingCase{"X10000000000", 0x810B, 0xE400, "X779264"},
        EncodingCase{"X1" + std::string(40, '0'), 0x8100, 0x0000, "X0"}));

// One token read on its own: the frame, and where and why the reading stopped. The frame holds what
// the characters right of the stop set; a BCD letter with more than six digits stops at the letter.
TEST(FrameToken, RejectionAndWhereItStopped) {
    // rejectedAt is a byte index into the token counted from the left, although the reading runs
    // from the right.
    struct Case {
        std::string token;
        std::uint16_t control;
        std::uint16_t value;
        TokenRejection rejection;
        std::size_t rejectedAt;  // checked only when rejected
    };
    using enum TokenRejection;
    // Characters other than a star take up a digit place even when they are no digit. In
    // G1X1234567 the X first stores 1234567 (0x12D687); the 1 before it then stands in the ninth
    // place, so the G has too many digits and the reading stops at index 0 with the X frame kept.
    // Leading zeros do not count, as M0123456 shows, and digits left of the last letter, as in
    // 1234567X, are dropped.
    const Case cases[] = {
        {"", 0x8000, 0x0000, None, 0},
        {"*", 0x0000, 0x0000, None, 0},
        {"X2000", 0x8100, 0x07D0, None, 0},
        {"**X1", 0x0100, 0x0001, None, 0},
        {"1234567X", 0x8100, 0x0000, None, 0},
        {"X1234567*", 0x0112, 0xD687, None, 0},
        {"X12345678", 0x81BC, 0x614E, None, 0},
        {"M0123456", 0x8412, 0x3456, None, 0},
        {"G00000001", 0x8300, 0x0001, None, 0},
        {"X2000.5", 0x8000, 0x0000, CharacterNotAllowed, 5},
        {"X5)", 0x8000, 0x0000, CharacterNotAllowed, 2},
        {"X1\tZ2", 0x8200, 0x0002, CharacterNotAllowed, 2},
        {"N5", 0x8000, 0x0000, CharacterNotAllowed, 0},
        {"\xD5"
         "15",
         0x8000, 0x0000, CharacterNotAllowed, 0},  // Cyrillic Kha
        {"a>X7*", 0x1100, 0x0007, CharacterNotAllowed, 0},
        {"X3+*", 0x0000, 0x0000, CharacterNotAllowed, 2},
        {"M1234567", 0x8000, 0x0000, TooManyBcdDigits, 0},
        {"T12345678", 0x8000, 0x0000, TooManyBcdDigits, 0},
        {"G100000000", 0x8000, 0x0000, TooManyBcdDigits, 0},
        {"#S1000000*", 0x0000, 0x0000, TooManyBcdDigits, 1},
        {"G1234567X", 0x8100, 0x0000, TooManyBcdDigits, 0},
        {"G1X1234567", 0x8112, 0xD687, TooManyBcdDigits, 0},
        {"1S2345678.", 0x8000, 0x0000, CharacterNotAllowed, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("token «" + c.token + "»");
        const EncodedToken encoded = encodeFrameToken(c.token);
        // Compared as hex text so that a failure shows the words in the notation of the tables.
        EXPECT_EQ(test::hexWord(encoded.frame.control), test::hexWord(c.control));
        EXPECT_EQ(test::hexWord(encoded.frame.value), test::hexWord(c.value));
        EXPECT_EQ(encoded.rejection, c.rejection);
        EXPECT_EQ(encoded.rejected(), c.rejection != None);
        if (c.rejection != None) {
            EXPECT_EQ(encoded.rejectedAt, c.rejectedAt);
        }
    }
}

TEST(FrameWords, EmptyAndUnrecognisedFrames) {
    struct Case {
        Frame frame;
        bool empty;
        bool unrecognised;
    };
    // A frame is empty when its control word is 0x8000 or 0x0000, whatever its value word holds.
    // Any other bit without a letter code from 1 to 8 makes it unrecognised: 0x8001 has a stray
    // value bit, 0x3000 flags alone, and 0x8900 an unknown code.
    const Case cases[] = {
        {{0x8000, 0x0000}, true, false},  {{0x8000, 0xFFFF}, true, false},
        {{0x0000, 0x1234}, true, false},  {{0x8001, 0x0000}, false, true},
        {{0x4000, 0x0000}, false, true},  {{0x3000, 0x0000}, false, true},
        {{0x8F00, 0x0000}, false, true},  {{0x8900, 0x0001}, false, true},
        {{0x8100, 0x0000}, false, false}, {{0x0800, 0x0000}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::hexWord(c.frame.control));
        EXPECT_EQ(isEmptyFrame(c.frame), c.empty);
        EXPECT_EQ(isUnrecognisedFrame(c.frame), c.unrecognised);
    }
}

TEST(FrameWords, AddressLetters) {
    struct Case {
        std::uint16_t control;
        char letter;
        ValueReading reading;
    };
    // The quote flag 0x4000 turns X into U and Z into W but leaves G as it is. The star bit does
    // not matter: 0xC100 and 0x4200 both give the quoted letters.
    const Case cases[] = {
        {0x8100, 'X', ValueReading::Binary}, {0xC100, 'U', ValueReading::Binary},
        {0x0200, 'Z', ValueReading::Binary}, {0x4200, 'W', ValueReading::Binary},
        {0x0300, 'G', ValueReading::Bcd},    {0x4300, 'G', ValueReading::Bcd},
        {0x0400, 'M', ValueReading::Bcd},    {0x0500, 'S', ValueReading::Bcd},
        {0x0600, 'T', ValueReading::Bcd},    {0x0700, 'P', ValueReading::Binary},
        {0xC800, 'F', ValueReading::Binary}, {0x4000, '\0', ValueReading::None},
        {0x0900, '\0', ValueReading::None},  {0x0F00, '\0', ValueReading::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::hexWord(c.control));
        EXPECT_EQ(addressLetter(c.control), c.letter);
        EXPECT_EQ(readingOf(addressCode(c.control)), c.reading);
    }
}

TEST(FrameWords, BinaryAndBcdReadings) {
    struct Case {
        Frame frame;
        std::int32_t binary;
        std::int32_t bcd;
    };
    // Neither reading looks at the letter, so one frame can be read both ways. The BCD reading
    // weighs each nibble by its decimal place without limiting it to 9: 0x00FF gives 15 * 10 + 15
    // = 165. The binary reading extends the sign from bit 23, so 0x800000 is -8388608.
    const Case cases[] = {
        {{0x0180, 0x0000}, -8388608, 800000},
        {{0x017F, 0xFFFF}, 8388607, 7 * 100000 + 15 * 10000 + 15 * 1000 + 15 * 100 + 15 * 10 + 15},
        {{0x01FF, 0xFFFF}, -1, 15 * 111111},
        {{0x0500, 0x000C}, 12, 12},
        {{0x0500, 0x00FF}, 255, 165},
        {{0x8512, 0x3456}, 0x123456, 123456},
        {{0x0000, 0x0000}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::hexWord(c.frame.control) + " " + test::hexWord(c.frame.value));
        EXPECT_EQ(binaryValue(c.frame), c.binary);
        EXPECT_EQ(bcdValue(c.frame), c.bcd);
    }
}

TEST(FrameWords, BinaryPackingKeepsTheFlagsAndWrapsModulo24Bits) {
    // Every value bit is filled beforehand, so leftovers of the old value in the low byte or the
    // value word would show up in the results.
    const Frame flagged{0xF1AB, 0xCDEF};
    EXPECT_EQ(withBinaryValue(flagged, -11000), (Frame{0xF1FF, 0xD508}));
    EXPECT_EQ(withBinaryValue(flagged, 3100), (Frame{0xF100, 0x0C1C}));
    EXPECT_EQ(withBinaryValue(flagged, 8388608), (Frame{0xF180, 0x0000}));
    EXPECT_EQ(binaryValue(withBinaryValue(flagged, 8388608)), -8388608);
    // The low 24 bits of 0x7FFFFFFF are all ones, which read back as -1.
    EXPECT_EQ(binaryValue(withBinaryValue(flagged, 0x7FFFFFFF)), -1);
}

}  // namespace
}  // namespace zmu
