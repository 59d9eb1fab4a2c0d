// SPDX-License-Identifier: GPL-3.0-or-later
// The command rules the controller keeps: the names known before the catalog is written, the name
// a zone write offers and the one it takes, the write's order, one command at a time.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "layout/memory_map.h"
#include "session/report_lines.h"
#include "storage/image_file.h"
#include "tests/session/scripted_zone_write.h"
#include "tests/session/session_rig.h"
#include "tests/support/case_name.h"

namespace zmu::test {
namespace {

// The text for tests that need some program which parses and draws no warning, whatever it says.
// It refers to the shared samples, so callers must not expect a copy of their own.
const std::vector<std::string>& aProgram() {
    return samplePrograms().front().lines;
}

// Names the first zone, the last one and one in between, and leaves the others empty. A shift by
// one zone or a lost end of the catalog then shows up in a comparison of the whole list.
ZoneNames someNames() {
    ZoneNames names;
    names[0] = "FIRST";
    names[7] = "OLD";
    names[79] = cp("ПОСЛЕДНЯЯ");
    return names;
}

// A controller that has read the cassette's catalog.
void readNames(ControllerRig& rig, const ZoneNames& names) {
    // The catalog is put on the emulator directly and then read through the controller, so both
    // agree when the test starts. A failed ASSERT leaves only this helper, not the test that
    // called it.
    writeCatalogToCassette(rig.adapter, names);
    ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    ASSERT_TRUE(rig.controller.namesKnown());
}

// A format that lost the link while writing the catalog, so that the names could not be read back;
// afterwards the adapter is back and its catalog holds cassetteNames.
void loseTheNames(ControllerRig& rig, const ZoneNames& cassetteNames) {
    // One zone write without busy polls: 2 reports to open, then for each of 16 blocks 8 chunks,
    // the commit and one poll each way, 11 in all. That is 178.
    const int zoneWriteExchanges = 2 + 16 * 11;
    // 80 zones * 178 = 14240 exchanges bring the format past its last zone. Thirty more put the
    // loss inside the catalog write that follows, which is what leaves the names in doubt.
    rig.adapter.unplugAtExchange(kZoneCount * zoneWriteExchanges + 30);
    ASSERT_EQ(rig.controller.formatCassette(rig.text).status, LinkStatus::LinkFailure);
    ASSERT_FALSE(rig.controller.namesKnown());
    rig.adapter.plugIn();
    // The link has to find the adapter again after it is plugged in, or the next command would
    // meet a link that is still down.
    ASSERT_EQ(rig.controller.session().link().FindDevice(), LinkStatus::Ok);
    // Written behind the controller's back: the cassette now has good names, while the controller
    // still holds them as unknown.
    writeCatalogToCassette(rig.adapter, cassetteNames);
}

TEST(ControllerZoneWrite, WritesTheZoneThenAsksTheNameThenWritesTheCatalog) {
    ControllerRig rig;
    readNames(rig, someNames());
    rig.controller.selectZone(7);
    // Serves twice: zone 7 must differ from it once written, and the untouched zone 6 must still
    // equal it, since both start out formatted alike.
    const std::vector<std::uint8_t> formattedZone = zoneBytes(rig.adapter, 7);
    std::vector<std::uint8_t> zoneWhileAsked;
    ZoneNames catalogWhileAsked;
    ScriptedSurface prompt;
    prompt.answers = {"НОВОЕ"};
    // Runs while the name question is open, which is the one moment when the zone is already
    // written and the catalog is not. Both are copied here and checked after the write.
    prompt.whileAsked = [&] {
        zoneWhileAsked = zoneBytes(rig.adapter, 7);
        catalogWhileAsked = readCatalogFromCassette(rig.adapter);
    };

    const ScriptedZoneWrite write =
        writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text);
    EXPECT_EQ(write.step, ZoneWriteStep::ZoneWritten);
    EXPECT_EQ(write.status, LinkStatus::Ok);
    EXPECT_EQ(prompt.offers, std::vector<std::string>{"OLD"});
    // The zone was on the cassette when the name was asked, the catalog not yet changed.
    EXPECT_NE(zoneWhileAsked, formattedZone);
    // Storing the name must not touch the zone again.
    EXPECT_EQ(zoneWhileAsked, zoneBytes(rig.adapter, 7));
    EXPECT_EQ(catalogWhileAsked, someNames());
    // The name went to the zone written, and nowhere else.
    ZoneNames expected = someNames();
    expected[7] = cp("НОВОЕ");
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), expected);
    EXPECT_EQ(rig.controller.names(), expected);
    EXPECT_EQ(zoneBytes(rig.adapter, 6), formattedZone);
    EXPECT_EQ(rig.text.lines.back(), kOkLine);
}

// A write into another zone than the current one (the window's menu on a row not selected) asks
// about that zone and writes it, and the current zone stays current.
TEST(ControllerZoneWrite, IntoAnotherZonePlansForThatZoneAndKeepsTheCurrentOne) {
    ControllerRig rig;
    readNames(rig, someNames());
    rig.controller.selectZone(0);
    const std::vector<std::uint8_t> firstZone = zoneBytes(rig.adapter, 0);
    // Set alike on both rigs, so that the two writes compared below differ only in how the zone
    // was chosen.
    rig.controller.setZoneWriteReadBack(ReadBack::No);

    // This form takes the zone as an argument; the one without it, used further down, plans for
    // the current zone. The plan carries its zone along, so the commit does not depend on the
    // selection.
    const ZoneWritePlan plan = rig.controller.planZoneWrite(7, aProgram(), rig.text);
    ASSERT_TRUE(plan.ready());
    EXPECT_EQ(plan.zone, 7);
    EXPECT_EQ(plan.overwrite.zone, 7);
    EXPECT_EQ(plan.overwrite.kind, ZoneOverwrite::Kind::ReplacesNamedProgram);
    EXPECT_EQ(plan.overwrite.currentName, "OLD");
    EXPECT_EQ(plan.offeredName, "OLD");
    EXPECT_EQ(rig.controller.currentZone(), 0);
    // Only the zone step is run. The name step is left out, since the test is about where the
    // program goes.
    ASSERT_EQ(rig.controller.commitZoneWrite(plan, rig.text).step, ZoneWriteStep::ZoneWritten);
    EXPECT_EQ(zoneBytes(rig.adapter, 0), firstZone);
    EXPECT_EQ(rig.controller.currentZone(), 0);
    // The zone holds what a write with zone 7 selected leaves.
    ControllerRig selected;
    readNames(selected, someNames());
    selected.controller.selectZone(7);
    selected.controller.setZoneWriteReadBack(ReadBack::No);
    const ZoneWritePlan selectedPlan = selected.controller.planZoneWrite(aProgram(), selected.text);
    ASSERT_EQ(selected.controller.commitZoneWrite(selectedPlan, selected.text).step,
              ZoneWriteStep::ZoneWritten);
    EXPECT_EQ(zoneBytes(rig.adapter, 7), zoneBytes(selected.adapter, 7));
    // The comparison before this would also hold if neither rig had written anything.
    EXPECT_NE(zoneBytes(rig.adapter, 7), firstZone);
    // Zones run from 0 to kZoneCount - 1, so the count itself is the first value refused.
    EXPECT_THROW(rig.controller.planZoneWrite(kZoneCount, aProgram(), rig.text), std::out_of_range);
}

TEST(ControllerZoneWrite, UnknownNamesAreReadBeforeTheCatalogIsWritten) {
    ControllerRig rig;
    loseTheNames(rig, someNames());
    EXPECT_EQ(rig.controller.names()[0], "?");
    rig.controller.selectZone(3);
    ScriptedSurface prompt;
    prompt.answers = {"THIRD"};
    ASSERT_EQ(writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text).status,
              LinkStatus::Ok);
    // The other zones keep the cassette's names, not the "?" shown while they were unknown.
    ZoneNames expected = someNames();
    // Only zone 3 may differ from the cassette's names. Had the placeholders been written out, all
    // the other names would be lost.
    expected[3] = "THIRD";
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), expected);
    EXPECT_TRUE(rig.controller.namesKnown());
    EXPECT_EQ(rig.controller.names(), expected);
}

TEST(ControllerZoneWrite, UnknownNamesThatCannotBeReadStopTheWriteBeforeTheZone) {
    ControllerRig rig;
    loseTheNames(rig, someNames());
    // Now the names are unknown and cannot be fetched either. Going on would mean writing a
    // catalog made of placeholders, so the write has to stop before it changes the zone.
    rig.adapter.removeCassette();
    // Reads the emulator's memory and not the link, so it works with the cassette removed.
    const std::vector<std::uint8_t> zoneBefore = zoneBytes(rig.adapter, 3);
    rig.controller.selectZone(3);
    ScriptedSurface prompt;
    const ScriptedZoneWrite write =
        writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text);
    EXPECT_EQ(write.status, LinkStatus::NoCassette);
    EXPECT_EQ(write.step, ZoneWriteStep::LinkNotReady);
    // The write ends before any question: a name typed now could not be stored.
    EXPECT_TRUE(prompt.offers.empty());
    EXPECT_EQ(zoneBytes(rig.adapter, 3), zoneBefore);
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), someNames());
    EXPECT_FALSE(rig.controller.namesKnown());
}

struct OfferCase {
    std::string name;
    std::string zoneName;    // Windows-1251, as the catalog holds it
    std::string chosenFile;  // a program file loaded before the write ("" for none)
    bool chosenByRestore;    // the file was chosen as the image of a restore instead
    std::string offered;     // UTF-8
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const OfferCase& c, std::ostream* out) {
    *out << c.name;
}

class ControllerOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(ControllerOffer, OffersTheChosenFilesNameElseTheZonesAndForgetsTheFile) {
    const OfferCase& c = GetParam();
    ControllerRig rig;
    ZoneNames names;
    names[4] = c.zoneName;
    readNames(rig, names);
    rig.controller.selectZone(4);
    if (!c.chosenFile.empty()) {
        const std::string path = rig.folder.file(c.chosenFile);
        // Four bytes are enough for either path. The write below takes its text from aProgram(),
        // and planRestore remembers the file as chosen even though this is no valid image.
        writeFile(path, "X1\r\n");
        if (c.chosenByRestore) {
            rig.controller.planRestore(path);
        } else {
            rig.controller.loadProgramFile(path, rig.text);
        }
    }
    ScriptedSurface prompt;
    prompt.answers = {"NEW"};
    ASSERT_EQ(writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text).status,
              LinkStatus::Ok);
    // The second write offers the name the first one gave: the file is forgotten.
    ASSERT_EQ(writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text).status,
              LinkStatus::Ok);
    // The first offer comes from the chosen file if there is one, the second from the zone's name
    // as the first write left it.
    EXPECT_EQ(prompt.offers, (std::vector<std::string>{c.offered, "NEW"}));
}

// The extension is dropped from a file name before it is offered. In the last case the chosen
// file's name has a character the cassette lacks: the offer is then empty and does not fall back
// to the zone's VAL12.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerOffer,
    ::testing::Values(OfferCase{"ZoneName", "VAL12", "", false, "VAL12"},
                      OfferCase{"Cyrillic", cp("ВАЛ"), "", false, "ВАЛ"},
                      OfferCase{"LoadedFile", "VAL12", "ШПИНДЕЛЬ.TXT", false, "ШПИНДЕЛЬ"},
                      OfferCase{"RestoredImage", "VAL12", "2024_03_05.zmu", true, "2024_03_05"},
                      // A name the cassette could not keep is not offered.
                      OfferCase{"ZoneNameWithLineEnd", "A\r\nB", "", false, ""},
                      OfferCase{"FileNameLacking", "VAL12", "\xE2\x9C\x93X.TXT", false, ""}),
    CaseName());

// What the operator did before the write, in order, and the name the write then offers: the file
// chosen last, unless a zone read has since replaced the text with the zone's own program.
struct OfferHistory {
    const char* name;
    std::vector<std::string> steps;  // "load FILE", "restore FILE", "read ZONE", "failed read ZONE"
    // The zone selected just before the write. It may differ from the zone read in the steps,
    // which shows whether the offer follows the text or the selection.
    int writtenZone;
    std::string offered;  // UTF-8
};

TEST(ControllerZoneWrite, OffersTheNameOfWhatTheTextCameFromLast) {
    const OfferHistory histories[] = {
        {"FileLoadedThenWritten", {"load БРАК.TXT"}, 11, "БРАК"},
        {"ImageRestoredThenWritten", {"restore 2026_12_17.zmu"}, 2, "2026_12_17"},
        {"FileLoadedThenZoneRead", {"load БРАК.TXT", "read 11"}, 11, "ВАЛ12"},
        {"ImageRestoredThenZoneRead", {"restore 2026_12_17.zmu", "read 2"}, 2, "ФЛАНЕЦ 3"},
        {"ZoneReadThenFileLoaded", {"read 11", "load БРАК.TXT"}, 11, "БРАК"},
        // A failed read leaves the file's text in place.
        {"FileLoadedThenFailedRead", {"load БРАК.TXT", "failed read 11"}, 11, "БРАК"},
        // Another row chosen after the load: the text is still the file's.
        {"FileLoadedThenOtherZone", {"load БРАК.TXT"}, 2, "БРАК"},
        {"NothingChosen", {}, 2, "ФЛАНЕЦ 3"},
        // A version opened from the archive offers the name it was kept under.
        {"ArchivedVersionThenWritten", {"archive ВАЛ 5"}, 2, "ВАЛ 5"},
        {"FileLoadedThenArchivedVersion", {"load БРАК.TXT", "archive ВАЛ 5"}, 11, "ВАЛ 5"},
        {"ArchivedVersionThenFileLoaded", {"archive ВАЛ 5", "load БРАК.TXT"}, 2, "БРАК"},
        {"ArchivedVersionThenZoneRead", {"archive ВАЛ 5", "read 11"}, 11, "ВАЛ12"},
        {"ArchivedVersionWithoutName", {"archive "}, 2, "ФЛАНЕЦ 3"},
    };
    for (const OfferHistory& h : histories) {
        SCOPED_TRACE(h.name);
        ControllerRig rig;
        ZoneNames names;
        names[2] = cp("ФЛАНЕЦ 3");
        names[11] = cp("ВАЛ12");
        readNames(rig, names);
        for (const std::string& step : h.steps) {
            // The part after the last space, which gives the zone number for both "read 11" and
            // "failed read 11". It would cut an archived name such as "ВАЛ 5" down to "5", so that
            // step takes its name differently.
            const std::string argument = step.substr(step.rfind(' ') + 1);
            if (step.starts_with("archive ")) {
                // Everything after the 8 characters of "archive ". For a step with no name, this
                // is the empty string, and the offer then falls back to the zone's name.
                rig.controller.takeArchivedProgram(cp1251::fromUtf8(step.substr(8)));
            } else if (step.starts_with("load ") || step.starts_with("restore ")) {
                const std::string path = rig.folder.file(argument);
                if (step.starts_with("load ")) {
                    writeFile(path, "X1\r\n");
                    rig.controller.loadProgramFile(path, rig.text);
                } else {
                    // The image is a copy of the cassette as it stands, so restoring it leaves the
                    // names in place and changes only which file was chosen last.
                    writeFile(path, cassetteImageBytes(rig.adapter));
                    const RestorePlan restore = rig.controller.planRestore(path);
                    ASSERT_TRUE(restore.read.image);
                    ASSERT_EQ(rig.controller.restoreCassette(*restore.read.image, rig.text).status,
                              LinkStatus::Ok);
                }
            } else {
                rig.controller.selectZone(std::stoi(argument));
                const bool fails = step.starts_with("failed ");
                if (fails) {
                    // With the cassette out the read fails, but the selection has already moved.
                    // The cassette goes back in afterwards so that the write at the end can run.
                    rig.adapter.removeCassette();
                }
                EXPECT_EQ(rig.controller.readZone(DecodeView::Sentences, rig.text),
                          fails ? LinkStatus::NoCassette : LinkStatus::Ok);
                if (fails) {
                    rig.adapter.insertCassette();
                }
            }
        }
        rig.controller.selectZone(h.writtenZone);
        ScriptedSurface surface;
        ASSERT_EQ(writeZoneAnswering(rig.controller, aProgram(), surface, rig.text).step,
                  ZoneWriteStep::ZoneWritten);
        // Exactly one offer, since nothing in these histories makes the controller ask for the
        // name again.
        EXPECT_EQ(surface.offers, std::vector<std::string>{h.offered});
    }
}

// The questions come in one order, each only when there is something to ask: the warnings, then
// what the write destroys, then (the zone written) the name.
TEST(ControllerZoneWrite, AsksWarningsThenOverwriteThenName) {
    struct Case {
        const char* name;
        std::vector<std::string> text;
        bool zoneNamed;
        bool allowWarnings;
        bool allowOverwrite;
        std::vector<std::string> questions;
        bool written;
    };
    // A text that parses but draws warnings, unlike aProgram(). Declining the warnings is
    // therefore the operator's choice, not a parse failure.
    const std::vector<std::string> warned = {"%1", " N0 T1S800", " N1 M30"};
    const Case cases[] = {
        {"WarnedTextOverANamedZone",
         warned,
         true,
         true,
         true,
         {"warnings", "overwrite", "name ВАЛ12"},
         true},
        {"WarningsDeclined", warned, true, false, true, {"warnings"}, false},
        {"OverwriteDeclined", warned, true, true, false, {"warnings", "overwrite"}, false},
        {"CleanTextOverANamedZone",
         aProgram(),
         true,
         true,
         true,
         {"overwrite", "name ВАЛ12"},
         true},
        {"WarnedTextIntoAnEmptyZone", warned, false, true, true, {"warnings", "name "}, true},
        {"EmptyTextErasesTheZone", {""}, true, true, true, {"overwrite", "name ВАЛ12"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        ZoneNames names;
        if (c.zoneNamed) {
            names[11] = cp("ВАЛ12");
            // The named zone also gets a program, so that a write always changes its bytes.
            // Erasing a zone that was still formatted could leave them as they were, and the check
            // at the end would see no write.
            writeProgramToZone(rig.adapter, 11, {"%1", " N0 G77", " N1 M2"});
        }
        readNames(rig, names);
        rig.controller.selectZone(11);
        const std::vector<std::uint8_t> before = zoneBytes(rig.adapter, 11);
        ScriptedSurface surface;
        surface.allowWarnings = c.allowWarnings;
        surface.allowOverwrite = c.allowOverwrite;
        const ScriptedZoneWrite write =
            writeZoneAnswering(rig.controller, c.text, surface, rig.text);
        // Compares the whole list in order, so an extra question or a swapped pair fails as surely
        // as a missing one.
        EXPECT_EQ(surface.questions, c.questions);
        EXPECT_EQ(write.step, c.written ? ZoneWriteStep::ZoneWritten : ZoneWriteStep::Declined);
        // Works both ways: a declined write must leave every byte of the zone, and an accepted one
        // must change it.
        EXPECT_EQ(zoneBytes(rig.adapter, 11) != before, c.written);
    }
}

TEST(ControllerZoneWrite, AsksAgainUntilTheNameCanBeKeptAndSaysWhatIsCut) {
    ControllerRig rig;
    readNames(rig, someNames());
    rig.controller.selectZone(7);
    ScriptedSurface prompt;
    // Three answers for three outcomes: a tab is refused, a character outside the cassette's set
    // is refused, and a name that is merely too long is accepted and cut.
    prompt.answers = {"A\tB", "Вал \xE2\x9C\x93", "Шпиндель вала редуктора, вариант 2"};
    ASSERT_EQ(writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text).status,
              LinkStatus::Ok);
    // One offer for each answer: both refusals lead to another question, while the cut name ends
    // the asking.
    EXPECT_EQ(prompt.offers.size(), 3u);
    EXPECT_EQ(prompt.refusals,
              (std::vector<std::string>{
                  "A program name may not hold line ends, tabs or other control characters.",
                  "The cassette cannot store these characters of the name: \xE2\x9C\x93"}));
    // The 34 characters typed become 30. The operator is shown the cut name, and the catalog below
    // holds the same one.
    EXPECT_EQ(prompt.shortened, std::vector<std::string>{"Шпиндель вала редуктора, вариа"});
    EXPECT_EQ(readCatalogFromCassette(rig.adapter)[7], cp("Шпиндель вала редуктора, вариа"));
}

TEST(ControllerZoneWrite, TextThatDoesNotParseAsksNoNameAndKeepsTheFileChosen) {
    ControllerRig rig;
    readNames(rig, someNames());
    const std::string path = rig.folder.file("CHOSEN.TXT");
    writeFile(path, "X1\r\n");
    rig.controller.loadProgramFile(path, rig.text);
    ScriptedSurface prompt;
    // No zone was selected, so this concerns zone 0. The parse comes before every question, so
    // neither the overwrite nor the name is asked.
    const ScriptedZoneWrite write = writeZoneAnswering(rig.controller, {"X1)"}, prompt, rig.text);
    EXPECT_EQ(write.step, ZoneWriteStep::NotParsed);
    EXPECT_TRUE(prompt.offers.empty());
    EXPECT_TRUE(prompt.overwrites.empty());  // zone 101 holds FIRST, but nothing would be written
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), someNames());
    // The file is forgotten only after a write that went through, so the next attempt can still
    // offer its name.
    EXPECT_EQ(rig.controller.chosenFile(), path);
}

// A reporter that tries to start other commands while the command it reports for runs.
class MeddlingReporter final : public CommandReporter {
  public:
    // Keeps a reference to the controller it disturbs, so the controller must outlive it.
    explicit MeddlingReporter(CassetteController& controller) : controller_(controller) {}
    void clearText() override {}
    // Reached from inside the running command, as progress() is. That is the point at which a
    // second command would overlap it.
    void appendLines(std::vector<std::string>) override { meddle(); }
    void progress(int, int) override { meddle(); }

    int overlapsRefused = 0;
    int overlapsRun = 0;

  private:
    void meddle() {
        // A separate text area, so that a command which did slip through would not write into this
        // reporter and call it again.
        TextAreaModel otherText;
        // A read, a tick and a format, so that the rule is tried on a periodic call and on a
        // destructive command too.
        for (const auto& other : std::initializer_list<std::function<void()>>{
                 [&] { controller_.readCatalog(otherText); }, [&] { controller_.tick(); },
                 [&] { controller_.formatCassette(otherText); }}) {
            // Only CommandOverlap counts as a refusal. Any other exception goes on through the
            // running command and fails the test.
            try {
                other();
                ++overlapsRun;
            } catch (const CommandOverlap&) {
                ++overlapsRefused;
            }
        }
    }

    CassetteController& controller_;
};

TEST(ControllerCommands, RunOneAtATime) {
    ControllerRig rig;
    readNames(rig, someNames());
    MeddlingReporter meddling(rig.controller);
    ScriptedSurface surface;
    ASSERT_EQ(writeZoneAnswering(rig.controller, aProgram(), surface, meddling).status,
              LinkStatus::Ok);
    // Proves that the reporter was called during the write; otherwise a count of zero overlaps run
    // would mean nothing.
    EXPECT_GT(meddling.overlapsRefused, 0);
    EXPECT_EQ(meddling.overlapsRun, 0);
    // Nothing of the refused commands reached the cassette: the write's name is there.
    ZoneNames expected = someNames();
    // No answer is scripted, so the name stored is the one offered, and the zone is 0 because none
    // was selected. A format that had got through would have wiped the other names as well.
    expected[0] = cp1251::fromUtf8(surface.offers.at(0));
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), expected);
}

// Between a zone write's steps the surface asks its questions and the controller is free; a step
// that comes after another command changed the cassette is refused and writes nothing.
TEST(ControllerZoneWrite, AStepAfterAnotherCommandChangedTheCassetteIsRefused) {
    struct Case {
        const char* name;
        // Runs after the plan is made and before it is committed, the gap in which the controller
        // accepts other commands.
        std::function<void(ControllerRig&)> between;
    };
    const Case cases[] = {
        {"Format", [](ControllerRig& rig) { rig.controller.formatCassette(rig.text); }},
        {"CatalogRead", [](ControllerRig& rig) { rig.controller.readCatalog(rig.text); }},
        {"AnotherZoneWrite",
         [](ControllerRig& rig) {
             // This write goes to zone 5 as well, the very zone the waiting plan is for.
             ScriptedSurface other;
             writeZoneAnswering(rig.controller, aProgram(), other, rig.text);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        readNames(rig, someNames());
        rig.controller.selectZone(5);
        // The plan rests on the names and the zone as they are now. It stays valid only as long as
        // no command in the table below comes between.
        const ZoneWritePlan plan = rig.controller.planZoneWrite(aProgram(), rig.text);
        ASSERT_TRUE(plan.ready());
        c.between(rig);
        // Taken after the command in between, so the comparison shows what the two refused steps
        // did and not what that command did.
        const std::string before = cassetteImageBytes(rig.adapter);
        // Both later steps are refused, the zone write as well as the name alone. A plain catalog
        // read is enough to make them stale, since it replaces the names the plan was made from.
        EXPECT_THROW(rig.controller.commitZoneWrite(plan, rig.text), StalePlan);
        EXPECT_THROW(rig.controller.commitZoneName(5, "LATE", rig.text), StalePlan);
        EXPECT_EQ(cassetteImageBytes(rig.adapter), before);
    }
}

TEST(ControllerZoneWrite, ABadFrameNumberEndsThePlanWithTheParsersMessageAndTheNextCommandRuns) {
    ControllerRig rig;
    readNames(rig, someNames());
    // The bad number comes back as part of the plan, not as an exception. The message quotes '01A'
    // for the typed N1A, because the number is given a leading zero before it is converted.
    const ZoneWritePlan plan = rig.controller.planZoneWrite({"N1A X1"}, rig.text);
    EXPECT_EQ(plan.step, ZoneWriteStep::NotParsed);
    ASSERT_TRUE(plan.verdict.conversionError);
    EXPECT_EQ(*plan.verdict.conversionError, "'01A' is not a valid integer value");
    // Shows that the failed plan did not leave the controller busy.
    EXPECT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
}

TEST(ControllerState, TheCurrentZoneIsOneOfTheCassettes) {
    ControllerRig rig;
    readNames(rig, someNames());
    for (const int zone : {0, 7, 79}) {
        rig.controller.selectZone(zone);
        EXPECT_EQ(rig.controller.currentZone(), zone);
        // The catalog holds Windows-1251 while the offered file name is UTF-8. Zone 79, with its
        // Cyrillic name, is the one that would reveal a missing conversion.
        EXPECT_EQ(rig.controller.offeredTextFileName(),
                  cp1251::toUtf8(someNames()[static_cast<std::size_t>(zone)]));
    }
    EXPECT_THROW(rig.controller.selectZone(80), std::out_of_range);
    EXPECT_THROW(rig.controller.selectZone(-1), std::out_of_range);
    // A refused selection leaves the last good one, 79, in place.
    EXPECT_EQ(rig.controller.currentZone(), 79);
}

TEST(ControllerSave, ListsTheCassettesNamesReadingThemFirstWhenUnknown) {
    ControllerRig rig;
    loseTheNames(rig, someNames());
    const std::string path = rig.folder.file("saved.zmu");
    NamesUnknown namesFailure;
    const std::optional<CassetteSave> save =
        rig.controller.saveCassette(path, rig.text, namesFailure);
    ASSERT_TRUE(save.has_value());
    ASSERT_EQ(save->status, LinkStatus::Ok);
    // The file is the image data followed by the list of names. Cutting off the first
    // kImageDataBytes leaves the list alone to compare.
    EXPECT_EQ(readFile(path).substr(kImageDataBytes), catalogListing(someNames()));
}

TEST(ControllerSave, NamesThatCannotBeReadLeaveNoFile) {
    ControllerRig rig;
    loseTheNames(rig, someNames());
    rig.adapter.removeCassette();
    const std::string path = rig.folder.file("saved.zmu");
    NamesUnknown namesFailure;
    // An empty result means that no save was started. The reason comes back through namesFailure,
    // since there is no save to carry a status.
    EXPECT_FALSE(rig.controller.saveCassette(path, rig.text, namesFailure).has_value());
    EXPECT_EQ(namesFailure.status, LinkStatus::NoCassette);
    // The names are needed before the file is opened, so a failure to read them must not leave an
    // empty or partial file.
    EXPECT_FALSE(fileExists(path));
}

TEST(ControllerRestore, ReviewsTheImageAndTakesItsNames) {
    ControllerRig rig;
    readNames(rig, someNames());
    CassetteImage image = CassetteImage::formatted();
    ZoneNames imageNames;
    imageNames[2] = "FROM THE IMAGE";
    // A name with a line end in it is one the review has to point out.
    imageNames[5] = "BAD\nNAME";
    image.setNames(imageNames);
    const std::string path = rig.folder.file("image.zmu");
    writeFile(path, image.fileBytes(imageNames));

    const RestorePlan plan = rig.controller.planRestore(path);
    ASSERT_TRUE(plan.read.image.has_value());
    // The review reports and does not block: zone 5 is listed, and the restore below still writes
    // its name exactly as the image has it.
    EXPECT_EQ(plan.review.namesNotText, std::vector<int>{5});
    EXPECT_TRUE(plan.review.programZones.empty());
    // Planning alone makes the image the chosen file, before anything is restored.
    EXPECT_EQ(rig.controller.chosenFile(), path);

    ASSERT_EQ(rig.controller.restoreCassette(*plan.read.image, rig.text).status, LinkStatus::Ok);
    EXPECT_EQ(rig.controller.names(), imageNames);
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), imageNames);
}

TEST(ControllerRestore, ANameListThatCannotBeReadBackIsShownUnknown) {
    ControllerRig rig;
    readNames(rig, someNames());
    rig.controller.selectZone(7);
    // The same count as for a format: 2 + 16 * 11 = 178 exchanges a zone. The adapter therefore
    // goes at 80 * 178 + 30 = 14270, during the catalog write after the last zone.
    const int zoneWriteExchanges = 2 + 16 * 11;
    rig.adapter.unplugAtExchange(kZoneCount * zoneWriteExchanges + 30);
    const CassetteImage image = CassetteImage::formatted();
    EXPECT_EQ(rig.controller.restoreCassette(image, rig.text).status, LinkStatus::LinkFailure);
    EXPECT_FALSE(rig.controller.namesKnown());
    ZoneNames unknown;
    // Every zone becomes unknown, not just those whose names were being written, because a catalog
    // write that broke off does not tell which part of it arrived.
    unknown.fill("?");
    EXPECT_EQ(rig.controller.names(), unknown);
    // A text save offers no name it does not know.
    EXPECT_EQ(rig.controller.offeredTextFileName(), "");
}

struct OverwriteCase {
    std::string name;
    std::string zoneName;  // Windows-1251
    std::vector<std::string> text;
    // None stands for a write that must go through without the question.
    ZoneOverwrite::Kind asked;
};

void PrintTo(const OverwriteCase& c, std::ostream* out) {
    *out << c.name;
}

class ControllerOverwrite : public ::testing::TestWithParam<OverwriteCase> {};

// Answered No, the question leaves the zone and the catalog as they were; answered Yes, the write
// goes on.
TEST_P(ControllerOverwrite, AsksBeforeDestroyingAndNoKeepsTheZone) {
    const OverwriteCase& c = GetParam();
    // Each answer gets a fresh rig, so the second round does not start from a zone the first one
    // wrote.
    for (const bool allow : {false, true}) {
        ControllerRig rig;
        ZoneNames names;
        names[4] = c.zoneName;
        readNames(rig, names);
        rig.controller.selectZone(4);
        const std::vector<std::uint8_t> zoneBefore = zoneBytes(rig.adapter, 4);
        ScriptedSurface prompt;
        prompt.allowOverwrite = allow;
        const ScriptedZoneWrite write =
            writeZoneAnswering(rig.controller, c.text, prompt, rig.text);
        if (c.asked == ZoneOverwrite::Kind::None) {
            EXPECT_TRUE(prompt.overwrites.empty());
            EXPECT_EQ(write.step, ZoneWriteStep::ZoneWritten);
            // Without a question the answer has no effect, so a second round would only repeat the
            // first.
            break;
        }
        // Fatal on failure, because the first entry is indexed on the following lines.
        ASSERT_EQ(prompt.overwrites.size(), 1u);
        EXPECT_EQ(prompt.overwrites[0].kind, c.asked);
        EXPECT_EQ(prompt.overwrites[0].zone, 4);
        EXPECT_EQ(prompt.overwrites[0].currentName, cp1251::toUtf8(c.zoneName));
        EXPECT_EQ(write.declined(), !allow);
        if (!allow) {
            // The name is asked only after the zone is written, so declining must end the command
            // before that question.
            EXPECT_TRUE(prompt.offers.empty());
            EXPECT_EQ(zoneBytes(rig.adapter, 4), zoneBefore);
            EXPECT_EQ(readCatalogFromCassette(rig.adapter), names);
        } else {
            EXPECT_EQ(write.step, ZoneWriteStep::ZoneWritten);
            EXPECT_EQ(write.status, LinkStatus::Ok);
        }
    }
}

// Text of nothing but blanks and tabs counts as empty. Erasing takes precedence over replacing:
// the last case has a named zone and is still asked about as an erase, and an empty text raises
// the question even for a zone without a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerOverwrite,
    ::testing::Values(
        OverwriteCase{"UnnamedZone", "", aProgram(), ZoneOverwrite::Kind::None},
        OverwriteCase{"NamedZone", cp("ВАЛ 12"), aProgram(),
                      ZoneOverwrite::Kind::ReplacesNamedProgram},
        OverwriteCase{"EmptyTextIntoUnnamedZone", "", {}, ZoneOverwrite::Kind::ErasesZone},
        OverwriteCase{
            "BlankLinesIntoNamedZone", "OLD", {"", "  ", "\t"}, ZoneOverwrite::Kind::ErasesZone}),
    CaseName());

struct CancelCase {
    std::string name;
    std::string zoneName;  // Windows-1251, before the write
    // No value stands for a cancelled question, an empty string for one confirmed with nothing
    // typed. Both must end the same way.
    std::optional<std::string> answer;
    std::string kept;  // Windows-1251
};

void PrintTo(const CancelCase& c, std::ostream* out) {
    *out << c.name;
}

class ControllerNameCancel : public ::testing::TestWithParam<CancelCase> {};

// The zone is written before its name is asked: a cancelled or empty answer keeps the zone's name,
// and a zone that had none gets a made one, never an empty name beside a program.
TEST_P(ControllerNameCancel, KeepsTheCurrentNameOrMakesOne) {
    const CancelCase& c = GetParam();
    ControllerRig rig;
    ZoneNames names;
    names[4] = c.zoneName;
    readNames(rig, names);
    rig.controller.selectZone(4);
    // Fixes the date that goes into a made name; with the real one the expected text would change
    // every day.
    rig.controller.today = [] {
        return std::chrono::year_month_day(std::chrono::year(2024), std::chrono::month(3),
                                           std::chrono::day(5));
    };
    ScriptedSurface prompt;
    prompt.answers = {c.answer};
    ASSERT_EQ(writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text).status,
              LinkStatus::Ok);
    EXPECT_EQ(rig.controller.names()[4], c.kept);
    // The name list in memory and the catalog on the cassette are checked separately, since a name
    // could reach one and not the other.
    EXPECT_EQ(readCatalogFromCassette(rig.adapter)[4], c.kept);
}

// A made name is the zone's shown number and the date. Index 4 plus 101 is 105, which with the
// fixed day gives "105 2024-03-05".
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerNameCancel,
    ::testing::Values(CancelCase{"CancelKeepsTheName", cp("ВАЛ 12"), std::nullopt, cp("ВАЛ 12")},
                      CancelCase{"EmptyAnswerKeepsTheName", "OLD", "", "OLD"},
                      CancelCase{"CancelWithoutNameMakesOne", "", std::nullopt, "105 2024-03-05"},
                      CancelCase{"EmptyAnswerWithoutNameMakesOne", "", "", "105 2024-03-05"},
                      CancelCase{"TypedNameIsTaken", "OLD", "NEW", "NEW"}),
    CaseName());

TEST(ControllerZoneWrite, AFailedCatalogWriteLeavesTheNameUnknownUntilReadBack) {
    ControllerRig rig;
    readNames(rig, someNames());
    rig.controller.selectZone(3);
    ScriptedSurface prompt;
    prompt.answers = {"THIRD"};
    // The cassette goes while the question is open, when the zone is already on it. The catalog
    // write that follows the answer is then the only part that can fail.
    prompt.whileAsked = [&] { rig.adapter.removeCassette(); };
    const ScriptedZoneWrite write =
        writeZoneAnswering(rig.controller, aProgram(), prompt, rig.text);
    // The step and the status differ on purpose: the program did reach the zone, and only the
    // storing of its name failed.
    EXPECT_EQ(write.step, ZoneWriteStep::ZoneWritten);
    EXPECT_NE(write.status, LinkStatus::Ok);
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), someNames());
    // Neither the old name nor "THIRD" is shown, since a failed write leaves open which of them
    // the cassette holds.
    EXPECT_EQ(rig.controller.names()[3], "?");
    EXPECT_FALSE(rig.controller.namesKnown());

    // Read back, the list shows what the cassette holds.
    rig.adapter.insertCassette();
    ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    // Zone 3 is empty again in the list: "THIRD" never reached the catalog, and reading it back
    // replaces the placeholder.
    EXPECT_EQ(rig.controller.names(), someNames());
}

}  // namespace
}  // namespace zmu::test
