// SPDX-License-Identifier: GPL-3.0-or-later
// The read-back after writes, and the cassette compared with an image: a wrong byte the cassette
// stores is caught and named, and a fresh backup compares equal.
#include <optional>
#include <string>
#include <vector>

#include "layout/memory_map.h"
#include "session/report_lines.h"
#include "storage/image_file.h"
#include "tests/session/scripted_zone_write.h"
#include "tests/session/session_rig.h"

namespace zmu::test {
namespace {

const std::vector<std::string>& aProgram() {
    return samplePrograms().front().lines;
}

// Takes the offered name and counts the questions.
// Answers the name box with the offered name, or "P" when none is offered.
struct CountingPrompt : ScriptedSurface {
    // The script holds a single answer, so the first name box gets "P" whatever is offered. A
    // second box would find the answers used up and take its offered name.
    CountingPrompt() { answers.assign(1, std::string("P")); }
    // Each name box adds one offer, so this counts name boxes only, not the questions about
    // warnings or overwriting.
    int asked() const { return static_cast<int>(offers.size()); }
};

// A wrong byte at a block of the zone written, and what the read-back must name.
struct WrongByte {
    const char* name;
    int block;  // of the zone's 16
    // Counted in bytes from the start of the block.
    int offset;
    std::vector<int> frames;  // by their N numbers
    bool wordsAfterFrames;
};

TEST(ZoneWriteReadBack, AWrongByteStoredFailsTheWriteAndNamesItsBlockAndFrame) {
    // A frame is two 16-bit words, four bytes, so a block of 256 bytes holds 64 frames. Block 2,
    // offset 10 lies in frame 2 * 64 + 10 / 4 = 130, and block 15, offset 159 in frame 960 + 39 =
    // 999, the last one. Offset 160 is the first byte behind the frames, where the checksum word
    // begins, so from there on no frame is named and wordsAfterFrames is set instead.
    const WrongByte cases[] = {
        {"FirstFrame", 0, 0, {0}, false},     {"FrameInTheMiddle", 2, 10, {130}, false},
        {"LastFrame", 15, 159, {999}, false}, {"ChecksumWord", 15, 160, {}, true},
        {"KeptWords", 15, 255, {}, true},
    };
    for (const WrongByte& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
        const int zone = 9;
        rig.controller.selectZone(zone);
        // The fault is armed before the write. The adapter reports the block as written and stores
        // one byte wrong, so nothing but the read-back can notice it. That is why the status below
        // stays Ok while the step is ZoneNotVerified.
        rig.adapter.storeWrongByteAtBlock(
            static_cast<std::uint16_t>(zoneFirstBlock(zone) + c.block), c.offset);
        // Taken after the catalog was read and before the write, so that a name committed in spite
        // of the mismatch would show as a changed byte.
        const std::vector<std::uint8_t> catalogBefore = catalogBytes(rig.adapter);
        CountingPrompt prompt;

        const ScriptedZoneWrite write =
            writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text);
        EXPECT_EQ(write.step, ZoneWriteStep::ZoneNotVerified);
        EXPECT_EQ(write.status, LinkStatus::Ok);
        ASSERT_TRUE(write.verify.has_value());
        EXPECT_FALSE(write.verify->verified());
        EXPECT_EQ(write.verify->mismatch.zone, zone);
        EXPECT_EQ(write.verify->mismatch.blocks, std::vector<int>{c.block});
        EXPECT_EQ(write.verify->mismatch.frames, c.frames);
        EXPECT_EQ(write.verify->mismatch.wordsAfterFrames, c.wordsAfterFrames);
        // A zone that does not hold what was sent gets no name and no success line.
        EXPECT_EQ(prompt.asked(), 0);
        EXPECT_EQ(catalogBytes(rig.adapter), catalogBefore);
        ASSERT_FALSE(rig.text.lines.empty());
        // The mismatch must be the last line, so nothing is reported after it.
        EXPECT_EQ(rig.text.lines.back(),
                  std::string(kVerifyFailedPrefix) + describeZoneMismatch(write.verify->mismatch));
    }
}

TEST(ZoneWriteReadBack, AZoneReadBackAsSentIsVerifiedAndTheWriteGoesOn) {
    ControllerRig rig;
    ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    rig.controller.selectZone(3);
    // Drops the catalog read from the log, so that the blocks counted at the end belong to the
    // write alone.
    rig.adapter.clearLog();
    CountingPrompt prompt;
    const ScriptedZoneWrite write =
        writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text);
    EXPECT_EQ(write.step, ZoneWriteStep::ZoneWritten);
    ASSERT_TRUE(write.verify.has_value());
    EXPECT_TRUE(write.verify->verified());
    EXPECT_EQ(prompt.asked(), 1);
    ASSERT_GE(rig.text.lines.size(), 2u);
    // The last two lines fix the order: the verified line comes first and the closing OK follows
    // it.
    EXPECT_EQ(rig.text.lines[rig.text.lines.size() - 2], kVerifiedLine);
    EXPECT_EQ(rig.text.lines.back(), kOkLine);
    // The kept words' block, then the whole zone read back.
    const std::vector<int> fetched = fetchedBlocks(rig.adapter);
    // One block for the kept words and 16 for the zone make 17. The log covers the naming as well,
    // so this also shows that committing the name fetches no further block.
    ASSERT_EQ(fetched.size(), 1u + kZoneBlocks);
    EXPECT_EQ(fetched[1], zoneFirstBlock(3));
}

TEST(ZoneWriteReadBack, WithoutReadBackTheWriteTrustsTheAdapter) {
    ControllerRig rig;
    ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    // Must be set before the commit, which is the step that writes the zone and may read it back.
    rig.controller.setZoneWriteReadBack(ReadBack::No);
    rig.controller.selectZone(3);
    rig.adapter.storeWrongByteAtBlock(static_cast<std::uint16_t>(zoneFirstBlock(3) + 1));
    rig.adapter.clearLog();
    CountingPrompt prompt;
    const ScriptedZoneWrite write =
        writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text);
    EXPECT_EQ(write.step, ZoneWriteStep::ZoneWritten);
    // An empty verify means that no check was made, which callers must keep apart from a check
    // that failed. The wrong byte armed above therefore goes unreported.
    EXPECT_FALSE(write.verify.has_value());
    // Just the block with the kept words, which is needed to build the zone and is fetched with or
    // without read-back.
    EXPECT_EQ(fetchedBlocks(rig.adapter).size(), 1u);
}

TEST(ZoneWriteReadBack, ALinkLostDuringTheReadBackIsAFailure) {
    ControllerRig rig;
    ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    rig.controller.selectZone(3);
    CountingPrompt prompt;
    // The hook below counts fetched blocks from here. With the 10 catalog blocks still in the log
    // the count would start beyond 2 and the unplug would never happen.
    rig.adapter.clearLog();
    // The kept words' block is the first fetched, the read-back's first block the second.
    rig.adapter.setExchangeHook([&](int) {
        // The second fetched block can only belong to the read-back, so the zone is fully written
        // by then. The pluggedIn test keeps later exchanges from unplugging again while the count
        // still stands at 2.
        if (fetchedBlocks(rig.adapter).size() == 2 && rig.adapter.pluggedIn()) {
            rig.adapter.unplug();
        }
    });
    const ScriptedZoneWrite write =
        writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text);
    // The step is the same as for a wrong byte. The status tells the two apart: LinkFailure when
    // the zone could not be read back, Ok when it was read and differs.
    EXPECT_EQ(write.step, ZoneWriteStep::ZoneNotVerified);
    EXPECT_EQ(write.status, LinkStatus::LinkFailure);
    EXPECT_EQ(prompt.asked(), 0);
}

TEST(RestoreReadBack, NamesTheZoneAndTheCatalogBlocksThatDiffer) {
    ControllerRig rig;
    // Whole-cassette writes have their own read-back setting, separate from the one for single
    // zones.
    rig.controller.setWholeCassetteReadBack(ReadBack::Verify);
    CassetteImage image = CassetteImage::formatted();
    ZoneNames names{};
    names[4] = "PROG";
    image.setNames(names);
    // One fault goes into a zone and one into the catalog, to show that they are reported apart.
    // The adapter takes absolute block numbers, while the check counts blocks from the start of
    // the zone or of the catalog: 5 and 3 here.
    rig.adapter.storeWrongByteAtBlock(static_cast<std::uint16_t>(zoneFirstBlock(40) + 5), 7);
    rig.adapter.storeWrongByteAtBlock(static_cast<std::uint16_t>(kCatalogFirstBlock + 3), 1);

    const CassetteWrite restore = rig.controller.restoreCassette(image, rig.text);
    // Differences do not make the status a failure. The link worked and the writes were accepted,
    // so a caller has to look at the check as well.
    EXPECT_EQ(restore.status, LinkStatus::Ok);
    ASSERT_TRUE(restore.check.has_value());
    ASSERT_EQ(restore.check->zones.size(), 1u);
    EXPECT_EQ(restore.check->zones[0].zone, 40);
    EXPECT_EQ(restore.check->zones[0].blocks, std::vector<int>{5});
    EXPECT_EQ(restore.check->catalogBlocks, std::vector<int>{3});
    EXPECT_EQ(rig.text.lastDone, rig.text.lastTotal);
    // The total covers every pass: 80 * 16 + 10 = 1290 blocks written, the same 1290 read back,
    // and 10 catalog blocks read for the names, 2590 in all.
    EXPECT_EQ(rig.text.lastTotal, 2 * (kZoneCount * kZoneBlocks + kCatalogBlocks) + kCatalogBlocks);
}

TEST(RestoreReadBack, ACassetteWrittenAsSentChecksCleanAndWithoutReadBackNothingIsRead) {
    for (const ReadBack readBack : {ReadBack::Verify, ReadBack::No}) {
        ControllerRig rig;
        rig.controller.setWholeCassetteReadBack(readBack);
        const CassetteImage image = CassetteImage::formatted();
        const CassetteWrite restore = rig.controller.restoreCassette(image, rig.text);
        EXPECT_EQ(restore.status, LinkStatus::Ok);
        // The check exists exactly when the read-back was asked for, so its absence says nothing
        // about the cassette.
        EXPECT_EQ(restore.check.has_value(), readBack == ReadBack::Verify);
        if (restore.check) {
            EXPECT_TRUE(restore.check->clean());
        }
        // The catalog read for the names, and the whole cassette only when read back.
        const std::size_t readBackBlocks =
            readBack == ReadBack::Verify ? kZoneCount * kZoneBlocks + kCatalogBlocks : 0;
        // That is 10 blocks without read-back and 10 + 1290 = 1300 with it. The catalog is fetched
        // twice in the second case, once for the names and once for the check.
        EXPECT_EQ(fetchedBlocks(rig.adapter).size(), kCatalogBlocks + readBackBlocks);
    }
}

TEST(FormatReadBack, AWrongByteInTheCatalogFailsTheFormatWithoutOK) {
    ControllerRig rig;
    rig.controller.setWholeCassetteReadBack(ReadBack::Verify);
    rig.adapter.storeWrongByteAtBlock(static_cast<std::uint16_t>(kCatalogFirstBlock), 0);
    const CassetteWrite format = rig.controller.formatCassette(rig.text);
    EXPECT_EQ(format.status, LinkStatus::Ok);
    ASSERT_TRUE(format.check.has_value());
    EXPECT_TRUE(format.check->zones.empty());
    EXPECT_EQ(format.check->catalogBlocks, std::vector<int>{0});
    // A format whose check finds a difference must not end like a good one, even though its status
    // is Ok.
    EXPECT_NE(rig.text.lines.back(), kOkLine);
    // No zone states are given after the failed check, whereas the clean format in the next test
    // supplies them.
    EXPECT_FALSE(rig.controller.zoneStates().has_value());
}

TEST(FormatReadBack, AFormatReadBackAsWrittenEndsWithOK) {
    ControllerRig rig;
    rig.controller.setWholeCassetteReadBack(ReadBack::Verify);
    const CassetteWrite format = rig.controller.formatCassette(rig.text);
    ASSERT_TRUE(format.check.has_value());
    EXPECT_TRUE(format.check->clean());
    EXPECT_EQ(rig.text.lines.back(), kOkLine);
    ASSERT_TRUE(rig.controller.zoneStates().has_value());
    // The states come from the format itself; the test reads no zone or catalog on its own.
    EXPECT_EQ(rig.controller.zoneStates()->at(0), ZoneState::Empty);
}

// A backup of the cassette as it is now, in the rig's folder.
std::string backUp(ControllerRig& rig, const std::string& name) {
    const std::string path = (rig.folder.path() / name).string();
    NamesUnknown failure;
    const std::optional<CassetteSave> save = rig.controller.saveCassette(path, rig.text, failure);
    // A save can fail in three ways: no result at all, a link failure or a file failure. The check
    // is an EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(save && save->status == LinkStatus::Ok && save->file == FileOutcome::Done);
    return path;
}

TEST(CompareWithImage, AFreshBackupShowsNoDifference) {
    ControllerRig rig;
    // Patterned zones and a real program give the comparison more to match than a cassette full of
    // empty zones.
    fillCassetteWithPattern(rig.adapter, 5);
    writeProgramToZone(rig.adapter, 12, aProgram());
    // The helpers above change the emulated cassette directly, behind the controller's back, so
    // its catalog has to be read after them.
    ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    const std::string backup = backUp(rig, "fresh.zmu");

    const ImageCompare compare = rig.controller.compareWithImage(backup, rig.text);
    ASSERT_TRUE(compare.compare.has_value());
    EXPECT_EQ(compare.compare->status, LinkStatus::Ok);
    EXPECT_TRUE(compare.compare->diff.same());
    // One pass over the cassette, 1290 blocks; reading the image file adds nothing to the
    // progress.
    EXPECT_EQ(rig.text.lastDone, kZoneCount * kZoneBlocks + kCatalogBlocks);
}

TEST(CompareWithImage, ABackupTakenBeforeAZoneWriteShowsExactlyThatZone) {
    ControllerRig rig;
    writeProgramToZone(rig.adapter, 2, aProgram());
    ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    // Zone 30 is still empty in this backup. The write below gives it a program and the name "P",
    // and both must show as differences of that one zone.
    const std::string backup = backUp(rig, "before.zmu");
    rig.controller.selectZone(30);
    CountingPrompt prompt;
    ASSERT_EQ(writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text).step,
              ZoneWriteStep::ZoneWritten);

    const ImageCompare compare = rig.controller.compareWithImage(backup, rig.text);
    ASSERT_TRUE(compare.compare.has_value());
    const CassetteDiff& diff = compare.compare->diff;
    ASSERT_EQ(diff.zones.size(), 1u);
    EXPECT_EQ(diff.zones[0].zone, 30);
    // The change is seen from the image to the cassette: empty in the backup, a program now.
    EXPECT_EQ(diff.zones[0].program, ProgramChange::Filled);
    EXPECT_TRUE(diff.zones[0].nameChanged);
    // The name differs too, but it belongs to a zone whose contents changed, so this is not a
    // difference of the catalog alone.
    EXPECT_FALSE(diff.catalogOnly);
    // What was read becomes what the list shows of each zone.
    ASSERT_TRUE(rig.controller.zoneStates().has_value());
    EXPECT_EQ(rig.controller.zoneStates()->at(30), ZoneState::Ok);
    // A neighbour that was not written keeps its own state, so the states are set zone by zone.
    EXPECT_EQ(rig.controller.zoneStates()->at(31), ZoneState::Empty);
}

TEST(CompareWithImage, AFileThatIsNotAnImageReadsNothingFromTheCassette) {
    ControllerRig rig;
    const std::string path = (rig.folder.path() / "short.zmu").string();
    writeFile(path, "not an image");
    rig.adapter.clearLog();
    const ImageCompare compare = rig.controller.compareWithImage(path, rig.text);
    EXPECT_FALSE(compare.read.image.has_value());
    EXPECT_FALSE(compare.read.reason.empty());
    // The result has two parts, the reading of the file and the comparison. The second stays empty
    // because a bad file ends the work before the cassette is touched.
    EXPECT_FALSE(compare.compare.has_value());
    EXPECT_TRUE(fetchedBlocks(rig.adapter).empty());
}

TEST(CompareWithImage, ALinkLostDuringTheReadGivesNoComparison) {
    ControllerRig rig;
    const std::string backup = backUp(rig, "backup.zmu");
    rig.adapter.unplugAtExchange(500);
    const ImageCompare compare = rig.controller.compareWithImage(backup, rig.text);
    // A lost link still yields a result, since it carries the status and the number of zones read.
    // Only the cassette contents are missing from it, so a partial read cannot pass for a whole
    // one.
    ASSERT_TRUE(compare.compare.has_value());
    EXPECT_EQ(compare.compare->status, LinkStatus::LinkFailure);
    EXPECT_FALSE(compare.compare->cassette.has_value());
    // The unplug has to fall after at least one whole zone and before the last; these bounds guard
    // the choice of the exchange number above.
    EXPECT_GT(compare.compare->zonesRead, 0);
    EXPECT_LT(compare.compare->zonesRead, kZoneCount);
}

}  // namespace
}  // namespace zmu::test
