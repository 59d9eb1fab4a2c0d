// SPDX-License-Identifier: GPL-3.0-or-later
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

// Runs zone reads, zone writes and the closing catalog write against an emulated adapter, then
// checks the words left on the cassette, the text shown and the result returned. Most write tests
// go through one helper that selects a zone, plans and commits; the plan parses the text, and the
// commit fetches the zone's last block before it writes. Faults are armed by exchange or block
// number, so the count of exchanges before a step is part of what these tests fix. The program
// given here is the first of the samples and serves wherever a valid program is needed.
const SampleProgram& helpExample() {
    return samplePrograms().front();
}

TEST(ReadZone, ReadsTheZonesBlocksAndReplacesTheTextWithItsProgram) {
    for (const DecodeView view : {DecodeView::Sentences, DecodeView::AllFrames}) {
        SessionRig rig;
        // The program reaches the cassette through the rig's helper and not through the session,
        // so the fetches listed below are those of readZone alone.
        writeProgramToZone(rig.adapter, 11, helpExample().lines);
        rig.text.lines = {"old text"};
        ASSERT_EQ(rig.session.readZone(11, view, rig.text), LinkStatus::Ok);

        // Zone 5 starts at block 125 and zone 11 at 275, and a zone's words fill 16 blocks, so the
        // read must fetch 275..290 in rising order and nothing else, the catalog included.
        std::vector<int> expectedBlocks(16);
        std::iota(expectedBlocks.begin(), expectedBlocks.end(), 275);
        EXPECT_EQ(fetchedBlocks(rig.adapter), expectedBlocks);
        EXPECT_EQ(rig.text.clears, 1);
        EXPECT_EQ(rig.text.lines, decodeZone(zoneWords(rig.adapter, 11), kZoneFrames, 0, view));
        EXPECT_EQ(rig.text.lastDone, kZoneBlocks);
        EXPECT_EQ(rig.text.lastTotal, kZoneBlocks);
    }
}

// A link fault armed before a command, the status it gives and whether the handle stays open.
struct LinkFault {
    const char* name;
    // A plain function pointer, so the lambdas in the case tables must capture nothing; whatever
    // they need comes from the emulator passed in.
    void (*arrange)(AdapterEmulator&);
    LinkStatus expected;
    // In the cases below a missing cassette keeps the handle open, while a failed link drops it.
    bool handleKept;
};

// The old text may be cleared only once the whole zone has arrived. The two faults armed at
// exchanges 40 and 100 strike after some blocks have been fetched, and even then the reporter must
// see no clear and no new line.
TEST(ReadZone, FailedReadLeavesTheText) {
    const LinkFault cases[] = {
        {"Unplugged", [](AdapterEmulator& a) { a.unplug(); }, LinkStatus::LinkFailure, false},
        {"NoCassette", [](AdapterEmulator& a) { a.removeCassette(); }, LinkStatus::NoCassette,
         true},
        {"PulledDuringTheRead", [](AdapterEmulator& a) { a.removeCassetteAtExchange(40); },
         LinkStatus::NoCassette, true},
        {"UnpluggedDuringTheRead", [](AdapterEmulator& a) { a.unplugAtExchange(100); },
         LinkStatus::LinkFailure, false},
    };
    for (const LinkFault& c : cases) {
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

void expectKeptWords(const std::vector<std::uint16_t>& after,
                     const std::vector<std::uint16_t>& before) {
    // Words 2011..2023 are skipped on purpose: a write sets words of its own there, so they may
    // differ from the earlier ones. Both vectors must hold a full zone of 2048 words.
    for (int word = 2002; word < 2048; ++word) {
        if (word <= 2010 || word >= 2024) {
            EXPECT_EQ(after[word], before[word]) << "word " << word;
        }
    }
}

// The zone write up to the zone (planned and committed, no read-back), without the name and the
// catalog that follow it.
struct ZoneOnlyWrite {
    ZoneWriteStep step;
    LinkStatus status;
    ZoneWritePlan plan;
};

// Plans, then commits only a plan that is ready, as the program does. A refused plan returns its
// own step and status, so a test sees one result whichever half stopped. The plan is returned in
// both cases because its verdict carries the parser's message.
ZoneOnlyWrite writeZoneOnly(ControllerRig& rig, int zone, const std::vector<std::string>& lines) {
    // The plan takes no zone argument, so the selection made here decides where the write goes and
    // must come first.
    rig.controller.selectZone(zone);
    // With read-back left on, the commit would fetch the written blocks again and upset the tests
    // that count fetches and exchanges.
    rig.controller.setZoneWriteReadBack(ReadBack::No);
    const ZoneWritePlan plan = rig.controller.planZoneWrite(lines, rig.text);
    if (!plan.ready()) {
        return {plan.step, plan.status, plan};
    }
    const ZoneWriteResult write = rig.controller.commitZoneWrite(plan, rig.text);
    return {write.step, write.status, plan};
}

TEST(WriteZone, WritesTheParsedFramesWithTheirChecksumAndKeepsTheWordsBesideThem) {
    ControllerRig rig;
    const int zone = 5;
    // The program goes in before the kept words are marked, so that the snapshot holds both:
    // frames to compare with the rewritten ones, and marks that the write must carry over.
    writeProgramToZone(rig.adapter, zone, helpExample().lines);
    // Words 2002..2010 and 2024..2047 mean nothing to this program but something to the machine.
    const std::vector<std::uint16_t> before = markKeptWords(rig.adapter, zone, 5);

    // The text to be written is the zone's own decoded text plus one sentence, which makes this a
    // round trip through decoder and parser.
    ASSERT_EQ(rig.controller.session().readZone(zone, DecodeView::Sentences, rig.text),
              LinkStatus::Ok);
    std::vector<std::string> program = rig.text.lines;
    program.insert(program.end() - 1, " N300 M30");  // before the end line
    const ZoneOnlyWrite write = writeZoneOnly(rig, zone, program);
    ASSERT_EQ(write.step, ZoneWriteStep::ZoneWritten);
    ASSERT_EQ(write.status, LinkStatus::Ok);

    const std::vector<std::uint16_t> after = zoneWords(rig.adapter, zone);
    expectKeptWords(after, before);
    // A frame takes two words, control then value, so frame 300 lies in words 600 and 601.
    EXPECT_EQ(after[600], 0x8400);  // frame 300: M30, end of sentence
    EXPECT_EQ(after[601], 0x0030);
    // Frames 0..299 must come back bit for bit, which shows that decoding and parsing lose nothing
    // of the sample.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 600, after.begin()));
    EXPECT_EQ(after[kChecksumWord],
              zoneChecksum(std::span<const std::uint16_t, kChecksumWords>(after.data(), 2000)));
    // Beside the checksum the write sets these words itself: word 2001 to zero and a run of later
    // words to one. They are not among the kept words.
    EXPECT_EQ(after[kWord2001], 0);
    for (int word = kOnesFirstWord; word <= kOnesLastWord; ++word) {
        EXPECT_EQ(after[word], 1);
    }
}

// Whatever the transfer buffer held before, the write leaves the zone's own words.
TEST(WriteZone, KeepsTheZonesOwnWordsWhateverWasReadBefore) {
    struct Case {
        const char* name;
        // The steps are void functions because ASSERT_EQ returns without a value. A failed
        // assertion leaves only the lambda, and the test body carries on after it.
        void (*before)(CassetteSession&, CommandReporter&);
    };
    const Case cases[] = {
        {"NothingRead", [](CassetteSession&, CommandReporter&) {}},
        {"ThisZoneRead",
         [](CassetteSession& s, CommandReporter& r) {
             ASSERT_EQ(s.readZone(5, DecodeView::Sentences, r), LinkStatus::Ok);
         }},
        {"AnotherZoneReadAfterIt",
         [](CassetteSession& s, CommandReporter& r) {
             ASSERT_EQ(s.readZone(5, DecodeView::Sentences, r), LinkStatus::Ok);
             ASSERT_EQ(s.readZone(7, DecodeView::Sentences, r), LinkStatus::Ok);
         }},
        {"CatalogReadBetween",
         [](CassetteSession& s, CommandReporter& r) {
             ASSERT_EQ(s.readZone(5, DecodeView::Sentences, r), LinkStatus::Ok);
             ASSERT_EQ(s.ReadCatalog(r).status, LinkStatus::Ok);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        writeProgramToZone(rig.adapter, 7, helpExample().lines);
        const std::vector<std::uint16_t> zone5 = markKeptWords(rig.adapter, 5, 51);
        const std::vector<std::uint16_t> zone7 = markKeptWords(rig.adapter, 7, 71);
        c.before(rig.controller.session(), rig.text);
        // Drops the reads made by the case's own step, so that the fetch list below belongs to the
        // write alone.
        rig.adapter.clearLog();

        const ZoneOnlyWrite write = writeZoneOnly(rig, 5, {"N3 X100 Z-5"});
        ASSERT_EQ(write.step, ZoneWriteStep::ZoneWritten);
        ASSERT_EQ(write.status, LinkStatus::Ok);

        // One block read, the zone's last, then its 16 blocks written.
        EXPECT_EQ(fetchedBlocks(rig.adapter), std::vector<int>{zoneFirstBlock(5) + 15});
        // A block holds 128 words, so the zone's last block covers words 1920..2047. Every kept
        // word lies in it, which is why one fetched block is enough.
        const std::vector<std::uint16_t> after = zoneWords(rig.adapter, 5);
        expectKeptWords(after, zone5);
        EXPECT_EQ(after[6], 0x0100);  // frame 3: X100, chained to Z-5
        // Zone 7 was in the transfer buffer in one of the cases; it must neither change nor lend
        // its words to zone 5.
        EXPECT_EQ(zoneWords(rig.adapter, 7), zone7);
        // The commit's progress counts the zone's blocks.
        EXPECT_EQ(rig.text.lastDone, kZoneBlocks);
        EXPECT_EQ(rig.text.lastTotal, kZoneBlocks);
    }
}

// The read of the zone's last block fails: nothing is written, and the failure is the result.
TEST(WriteZone, FailedReadOfTheKeptWordsWritesNothing) {
    // Exchanges 1 and 2 are the status request before the parse.
    const LinkFault cases[] = {
        {"UnpluggedAtItsStart", [](AdapterEmulator& a) { a.unplugAtExchange(3); },
         LinkStatus::LinkFailure, false},
        {"UnpluggedWithinTheBlock", [](AdapterEmulator& a) { a.unplugAtExchange(9); },
         LinkStatus::LinkFailure, false},
        {"CassettePulledAtItsStart", [](AdapterEmulator& a) { a.removeCassetteAtExchange(3); },
         LinkStatus::NoCassette, true},
    };
    for (const LinkFault& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        writeProgramToZone(rig.adapter, 5, helpExample().lines);
        // The snapshot is taken before the fault is armed and compared with the emulator's words
        // afterwards, which can be read even with the adapter unplugged.
        const std::vector<std::uint16_t> before = zoneWords(rig.adapter, 5);
        c.arrange(rig.adapter);

        const ZoneOnlyWrite write = writeZoneOnly(rig, 5, {"N3 X100 Z-5"});
        EXPECT_EQ(write.step, ZoneWriteStep::ZoneNotWritten);
        EXPECT_EQ(write.status, c.expected);
        // The rig's own setup of zone 5 does not count as committed blocks, so an empty list means
        // the failed command wrote none.
        EXPECT_TRUE(rig.adapter.committedBlocks().empty());
        EXPECT_EQ(zoneWords(rig.adapter, 5), before);
        EXPECT_TRUE(rig.text.lines.empty());
        EXPECT_EQ(rig.controller.session().link().hasDevice(), c.handleKept);
    }
}

TEST(WriteZone, TextThatDoesNotParseIsMarkedAndNothingIsWritten) {
    ControllerRig rig;
    const ZoneOnlyWrite write = writeZoneOnly(rig, 1, {"x2000.5 z7"});
    EXPECT_EQ(write.step, ZoneWriteStep::NotParsed);
    EXPECT_EQ(rig.text.lines,
              (std::vector<std::string>{"%???? X2000.5 Z7", std::string(kSaveNotPossibleLine)}));
    EXPECT_TRUE(rig.adapter.committedBlocks().empty());
}

TEST(WriteZone, NoLinkStopsBeforeTheTextIsParsed) {
    for (const bool unplug : {true, false}) {
        ControllerRig rig;
        if (unplug) {
            rig.adapter.unplug();
        } else {
            rig.adapter.removeCassette();
        }
        // This text would be marked as wrong if it were parsed, so an empty report proves that the
        // link is checked first. One command, the status request, is all that goes out.
        const ZoneOnlyWrite write = writeZoneOnly(rig, 1, {"X2000.5"});
        EXPECT_EQ(write.step, ZoneWriteStep::LinkNotReady);
        EXPECT_EQ(write.status, unplug ? LinkStatus::LinkFailure : LinkStatus::NoCassette);
        EXPECT_TRUE(rig.text.lines.empty());  // not parsed, so not marked
        EXPECT_EQ(rig.adapter.sentCommands().size(), 1u);
        EXPECT_EQ(rig.controller.session().link().hasDevice(), !unplug);
    }
}

TEST(WriteZone, WriteErrorOnTheThirdBlockLeavesTheBlocksBeforeIt) {
    ControllerRig rig;
    // Block 127 fails, so 125 and 126 are already on the cassette and stay there: a zone write is
    // not undone, and the zone is left part new, part old.
    rig.adapter.failWriteAtBlock(zoneFirstBlock(5) + 2);
    const ZoneOnlyWrite write = writeZoneOnly(rig, 5, helpExample().lines);
    EXPECT_EQ(write.step, ZoneWriteStep::ZoneNotWritten);
    EXPECT_EQ(write.status, LinkStatus::WriteError);
    EXPECT_EQ(rig.adapter.committedBlocks(), (std::vector<std::uint16_t>{125, 126}));
    EXPECT_TRUE(rig.text.lines.empty());
}

TEST(WriteZone, BadFrameNumberStopsAfterTheMarksBeforeItWithTheParsersMessage) {
    ControllerRig rig;
    const ZoneOnlyWrite write = writeZoneOnly(rig, 0, {"X2000.5", "N1A"});
    EXPECT_EQ(write.step, ZoneWriteStep::NotParsed);
    // An assertion and not an expectation, since the next line dereferences the optional.
    ASSERT_TRUE(write.plan.verdict.conversionError);
    EXPECT_EQ(*write.plan.verdict.conversionError, "'01A' is not a valid integer value");
    // The marks before the bad number, and no line of the write's own.
    EXPECT_EQ(rig.text.lines, std::vector<std::string>{"%???? X2000.5"});
    EXPECT_TRUE(rig.adapter.committedBlocks().empty());
}

TEST(FinishZoneWrite, WritesEveryNameThenSaysOK) {
    SessionRig rig;
    ZoneNames names;
    names[40] = cp("КОПИЯ 1");
    ASSERT_EQ(rig.session.finishZoneWrite(names, rig.text), LinkStatus::Ok);
    // The whole array is compared, so the zones left without a name are checked as well as zone
    // 40.
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), names);
    EXPECT_EQ(rig.text.lines, std::vector<std::string>{std::string(kOkLine)});
}

TEST(FinishZoneWrite, CatalogThatWasNotWrittenEndsWithoutOK) {
    SessionRig rig;
    // Exchange 30 falls inside the catalog write, so the command has begun when the link goes. The
    // OK line must wait for the write to end well.
    rig.adapter.unplugAtExchange(30);
    ZoneNames names;
    names[0] = "NEW";
    EXPECT_EQ(rig.session.finishZoneWrite(names, rig.text), LinkStatus::LinkFailure);
    EXPECT_TRUE(rig.text.lines.empty());
    EXPECT_FALSE(rig.session.link().hasDevice());
}

}  // namespace
}  // namespace zmu::test
