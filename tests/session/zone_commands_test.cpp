// Reading a zone into program text and writing program text into a zone.
#include <algorithm>
#include <numeric>
#include <span>

#include "codec/program_parser.h"
#include "codec/zone_checksum.h"
#include "codec/zone_decoder.h"
#include "layout/memory_map.h"
#include "session/report_lines.h"
#include "tests/session/session_rig.h"

namespace zmu::test {
namespace {

const SampleProgram& helpExample() {
    return samplePrograms().front();
}

TEST(ReadZone, ReadsTheZonesBlocksAndReplacesTheTextWithItsProgram) {
    for (const DecodeView view : {DecodeView::Sentences, DecodeView::AllFrames}) {
        SessionRig rig;
        writeProgramToZone(rig.adapter, 11, helpExample().lines);
        rig.text.lines = {"old text"};
        ASSERT_EQ(rig.session.readZone(11, view, rig.text), LinkStatus::Ok);

        std::vector<int> expectedBlocks(16);
        std::iota(expectedBlocks.begin(), expectedBlocks.end(), 275);
        EXPECT_EQ(fetchedBlocks(rig.adapter), expectedBlocks);
        EXPECT_EQ(rig.text.clears, 1);
        EXPECT_EQ(rig.text.lines, decodeZone(zoneWords(rig.adapter, 11), kZoneFrames, 0, view));
        EXPECT_EQ(rig.text.lastDone, kZoneBlocks);
        EXPECT_EQ(rig.text.lastTotal, kZoneBlocks);
    }
}

TEST(ReadZone, FailedReadLeavesTheText) {
    struct Case {
        const char* name;
        void (*arrange)(AdapterEmulator&);
        LinkStatus expected;
        bool handleKept;
    };
    const Case cases[] = {
        {"Unplugged", [](AdapterEmulator& a) { a.unplug(); }, LinkStatus::LinkFailure, false},
        {"NoCassette", [](AdapterEmulator& a) { a.removeCassette(); }, LinkStatus::NoCassette,
         true},
        {"PulledDuringTheRead", [](AdapterEmulator& a) { a.removeCassetteAtExchange(40); },
         LinkStatus::NoCassette, true},
        {"UnpluggedDuringTheRead", [](AdapterEmulator& a) { a.unplugAtExchange(100); },
         LinkStatus::LinkFailure, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        c.arrange(rig.adapter);
        rig.text.lines = {"kept"};
        EXPECT_EQ(rig.session.readZone(3, DecodeView::Sentences, rig.text), c.expected);
        EXPECT_EQ(rig.text.lines, std::vector<std::string>{"kept"});
        EXPECT_EQ(rig.text.clears, 0);
        EXPECT_EQ(rig.session.link().hasDevice(), c.handleKept);
    }
}

TEST(WriteZone, WritesTheParsedFramesWithTheirChecksumAndKeepsTheWordsBesideThem) {
    SessionRig rig;
    const int zone = 5;
    writeProgramToZone(rig.adapter, zone, helpExample().lines);
    // Words 2002..2010 and 2024..2047 mean nothing to this program but something to the machine.
    const int lastBlock = zoneFirstBlock(zone) + kZoneBlocks - 1;
    AdapterEmulator::Block block = rig.adapter.readBlock(static_cast<std::uint16_t>(lastBlock));
    const std::vector<std::uint8_t> marks = patternBytes(block.size(), 5);
    const int firstWordOfBlock = (kZoneBlocks - 1) * kBlockBytes / 2;
    for (int word = 2002; word < 2048; ++word) {
        if (word <= 2010 || word >= 2024) {
            const int byte = 2 * (word - firstWordOfBlock);
            block[byte] = marks[byte];
            block[byte + 1] = marks[byte + 1];
        }
    }
    rig.adapter.writeBlock(static_cast<std::uint16_t>(lastBlock), block);
    const std::vector<std::uint16_t> before = zoneWords(rig.adapter, zone);

    ASSERT_EQ(rig.session.readZone(zone, DecodeView::Sentences, rig.text), LinkStatus::Ok);
    std::vector<std::string> program = rig.text.lines;
    program.insert(program.end() - 1, " N300 M30");  // before the end line
    const ZoneWrite write = rig.session.writeZone(zone, program, rig.text);
    ASSERT_EQ(write.step, ZoneWriteStep::ZoneWritten);
    ASSERT_EQ(write.status, LinkStatus::Ok);

    const std::vector<std::uint16_t> after = zoneWords(rig.adapter, zone);
    for (int word = 2002; word < 2048; ++word) {
        if (word <= 2010 || word >= 2024) {
            EXPECT_EQ(after[word], before[word]) << "word " << word;
        }
    }
    EXPECT_EQ(after[600], 0x8400);  // frame 300: M30, end of sentence
    EXPECT_EQ(after[601], 0x0030);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 600, after.begin()));
    EXPECT_EQ(after[kChecksumWord],
              zoneChecksum(std::span<const std::uint16_t, kChecksumWords>(after.data(), 2000)));
    EXPECT_EQ(after[kWord2001], 0);
    for (int word = kOnesFirstWord; word <= kOnesLastWord; ++word) {
        EXPECT_EQ(after[word], 1);
    }
}

TEST(WriteZone, TextThatDoesNotParseIsMarkedAndNothingIsWritten) {
    SessionRig rig;
    const ZoneWrite write = rig.session.writeZone(1, {"x2000.5 z7"}, rig.text);
    EXPECT_EQ(write.step, ZoneWriteStep::NotParsed);
    EXPECT_EQ(rig.text.lines,
              (std::vector<std::string>{"%???? X2000.5 Z7", std::string(kSaveNotPossibleLine)}));
    EXPECT_TRUE(rig.adapter.committedBlocks().empty());
}

TEST(WriteZone, NoLinkStopsBeforeTheTextIsParsed) {
    for (const bool unplug : {true, false}) {
        SessionRig rig;
        if (unplug) {
            rig.adapter.unplug();
        } else {
            rig.adapter.removeCassette();
        }
        const ZoneWrite write = rig.session.writeZone(1, {"X2000.5"}, rig.text);
        EXPECT_EQ(write.step, ZoneWriteStep::LinkNotReady);
        EXPECT_EQ(write.status, unplug ? LinkStatus::LinkFailure : LinkStatus::NoCassette);
        EXPECT_TRUE(rig.text.lines.empty());  // not parsed, so not marked
        EXPECT_EQ(rig.adapter.sentCommands().size(), 1u);
        EXPECT_EQ(rig.session.link().hasDevice(), !unplug);
    }
}

TEST(WriteZone, WriteErrorOnTheThirdBlockLeavesTheBlocksBeforeIt) {
    SessionRig rig;
    rig.adapter.failWriteAtBlock(zoneFirstBlock(5) + 2);
    const ZoneWrite write = rig.session.writeZone(5, helpExample().lines, rig.text);
    EXPECT_EQ(write.step, ZoneWriteStep::ZoneNotWritten);
    EXPECT_EQ(write.status, LinkStatus::WriteError);
    EXPECT_EQ(rig.adapter.committedBlocks(), (std::vector<std::uint16_t>{125, 126}));
    EXPECT_TRUE(rig.text.lines.empty());
}

TEST(WriteZone, BadFrameNumberThrowsAfterTheMarksBeforeIt) {
    SessionRig rig;
    EXPECT_THROW(rig.session.writeZone(0, {"X2000.5", "N1A"}, rig.text), ConversionError);
    EXPECT_EQ(rig.text.lines, std::vector<std::string>{"%???? X2000.5"});
    EXPECT_TRUE(rig.adapter.committedBlocks().empty());
}

TEST(FinishZoneWrite, WritesEveryNameThenSaysOK) {
    SessionRig rig;
    ZoneNames names;
    names[40] = cp("КОПИЯ 1");
    ASSERT_EQ(rig.session.finishZoneWrite(names, rig.text), LinkStatus::Ok);
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), names);
    EXPECT_EQ(rig.text.lines, std::vector<std::string>{std::string(kOkLine)});
}

TEST(FinishZoneWrite, CatalogThatWasNotWrittenEndsWithoutOK) {
    SessionRig rig;
    rig.adapter.unplugAtExchange(30);
    ZoneNames names;
    names[0] = "NEW";
    EXPECT_EQ(rig.session.finishZoneWrite(names, rig.text), LinkStatus::LinkFailure);
    EXPECT_TRUE(rig.text.lines.empty());
    EXPECT_FALSE(rig.session.link().hasDevice());
}

}  // namespace
}  // namespace zmu::test
