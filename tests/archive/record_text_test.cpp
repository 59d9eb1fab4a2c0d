// SPDX-License-Identifier: GPL-3.0-or-later
// A record's text: what is written is read back as it was, and a copy cut short anywhere, or a
// text that is not a record, is never taken for one.
#include <gtest/gtest.h>

#include "archive/record_text.h"
#include "tests/support/cassette_bytes.h"

namespace zmu::archive {
namespace {

// One record filled with the values hardest to keep in a text of lines is written out by
// recordText and serves all the tests. They read it back with parseRecordText, look at the text
// itself, or alter the text and expect it to be accepted or refused. Since the alterations search
// for exact pieces of that text, such as "zone=101 aaaa", a change to this record can break tests
// further down.
RecordContent awkwardRecord() {
    RecordContent record;
    record.origin.timeUtc = 1797546714;
    record.origin.direction = Direction::WrittenTo;
    record.origin.operation = "zone write";
    // Holds a real line break as well as a backslash followed by n, which must not be confused
    // when read back. Written raw, the line break would start a new line that looks like a key.
    record.origin.where = "C:\\Users\\Оператор\\new\nline=zone\\n.zmu";
    record.origin.program = "zmu";
    record.origin.pc = "ЦЕХ-2 \\ станок";
    record.origin.user = "";
    std::string everyByte;
    // Starts at 1, so the name has 255 bytes, among them the line break, the carriage return and
    // the backslash.
    for (int byte = 1; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    // Zones 0 and 79 are the ends of the range, and 5 comes last so that a reader that sorted them
    // would fail. The names cover the empty one and one with spaces at both ends.
    record.zones = {{0, std::string(64, 'a'), everyByte},
                    {79, std::string(64, '0'), ""},
                    {5, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
                     test::cp(" ВАЛ 5 ")}};
    return record;
}

TEST(RecordText, ReadsBackEveryPartAsWritten) {
    const RecordContent written = awkwardRecord();
    const std::optional<RecordContent> read = parseRecordText(recordText(written));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->origin.timeUtc, written.origin.timeUtc);
    EXPECT_EQ(read->origin.direction, written.origin.direction);
    EXPECT_EQ(read->origin.operation, written.origin.operation);
    EXPECT_EQ(read->origin.where, written.origin.where);
    EXPECT_EQ(read->origin.program, written.origin.program);
    EXPECT_EQ(read->origin.pc, written.origin.pc);
    EXPECT_EQ(read->origin.user, written.origin.user);
    ASSERT_EQ(read->zones.size(), written.zones.size());
    for (std::size_t i = 0; i < written.zones.size(); ++i) {
        EXPECT_EQ(read->zones[i].zone, written.zones[i].zone);
        EXPECT_EQ(read->zones[i].contentId, written.zones[i].contentId);
        EXPECT_EQ(read->zones[i].name, written.zones[i].name) << "zone line " << i;
    }
}

TEST(RecordText, IsLinesAPersonReads) {
    const std::string text = recordText(awkwardRecord());
    EXPECT_EQ(text.rfind("ZMU archive record 1\ntime=2026-12-17T", 0), 0U) << text;
    EXPECT_NE(text.find("\ndirection=written to\n"), std::string::npos);
    // Zone 5 is written as 5 + 101 = 106.
    EXPECT_NE(text.find("\nzone=106 0123456789abcdef"), std::string::npos);
    EXPECT_NE(text.find(" ВАЛ 5 \n"), std::string::npos) << "names are UTF-8 in the record";
}

TEST(RecordText, RefusesEveryCopyCutShort) {
    const std::string text = recordText(awkwardRecord());
    // The longest copy tried lacks only the last byte, so even a missing final line break makes
    // the text no record.
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_FALSE(parseRecordText(text.substr(0, length)).has_value()) << length;
    }
}

TEST(RecordText, ReadsACopyWithWindowsLineEndsAndKeysOfALaterVersion) {
    std::string text = recordText(awkwardRecord());
    // The unknown key goes in before the end line, because nothing may follow that line. Readers
    // must pass over keys they do not know.
    text.insert(text.find("\nend"), "\nmachine=16K20");
    std::string crlf;
    for (const char c : text) {
        crlf += c == '\n' ? "\r\n" : std::string(1, c);
    }
    EXPECT_TRUE(parseRecordText(text).has_value());
    EXPECT_TRUE(parseRecordText(crlf).has_value());
}

TEST(RecordText, RefusesWhatIsNotARecord) {
    const std::string whole = recordText(awkwardRecord());
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        // If the piece is not in the text, find gives npos and replace throws, so an outdated case
        // fails instead of testing an unchanged record.
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Apart from the empty text, each case alters one spot. Zones 100 and 181 lie just outside 101
    // to 180, a hash needs 64 lower-case digits, and "\x" is no known escape. The renamed time and
    // direction keys are passed over as unknown, so those records fail for lack of a required
    // part.
    const std::string cases[] = {
        "",
        replaced("ZMU archive record 1", "ZMU archive record 2"),
        replaced("zone=101 ", "zone=100 "),
        replaced("zone=180 ", "zone=181 "),
        replaced("zone=101 aaaa", "zone=101 Aaaa"),
        replaced("zone=180 " + std::string(64, '0'), "zone=180 " + std::string(63, '0')),
        replaced("time=2026-12-17", "time=2026-13-17"),
        replaced("direction=written to", "direction=sideways"),
        replaced("\\\\", "\\x"),
        replaced("\nend\n", "\nend\nzone=101 " + std::string(64, 'a') + "\n"),
        replaced("\ntime=", "\nclock="),
        replaced("\ndirection=", "\nway="),
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(parseRecordText(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace zmu::archive
