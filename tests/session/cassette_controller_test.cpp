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
#include "tests/session/session_rig.h"
#include "tests/support/case_name.h"

namespace zmu::test {
namespace {

const std::vector<std::string>& aProgram() {
    return samplePrograms().front().lines;
}

// Answers the name box from a script; once the script runs out it takes the offered name, as the
// box's Cancel does.
class ScriptedPrompt final : public ZoneNamePrompt {
  public:
    bool confirmOverwrite(const ZoneOverwrite& overwrite) override {
        overwrites.push_back(overwrite);
        return allowOverwrite;
    }
    std::optional<std::string> askName(const std::string& offered) override {
        offers.push_back(offered);
        if (whileAsked) {
            whileAsked();
        }
        return answered < answers.size() ? answers[answered++] : offered;
    }
    void refuseName(const std::string& problem) override { refusals.push_back(problem); }
    void nameShortened(const std::string& kept) override { shortened.push_back(kept); }

    bool allowOverwrite = true;
    std::vector<ZoneOverwrite> overwrites;
    std::vector<std::optional<std::string>> answers;
    std::function<void()> whileAsked;
    std::vector<std::string> offers;
    std::vector<std::string> refusals;
    std::vector<std::string> shortened;

  private:
    std::size_t answered = 0;
};

ZoneNames someNames() {
    ZoneNames names;
    names[0] = "FIRST";
    names[7] = "OLD";
    names[79] = cp("ПОСЛЕДНЯЯ");
    return names;
}

// A controller that has read the cassette's catalog.
void readNames(ControllerRig& rig, const ZoneNames& names) {
    writeCatalogToCassette(rig.adapter, names);
    ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    ASSERT_TRUE(rig.controller.namesKnown());
}

// A format that lost the link while writing the catalog, so that the names could not be read back;
// afterwards the adapter is back and its catalog holds cassetteNames.
void loseTheNames(ControllerRig& rig, const ZoneNames& cassetteNames) {
    const int zoneWriteExchanges = 2 + 16 * 11;
    rig.adapter.unplugAtExchange(kZoneCount * zoneWriteExchanges + 30);
    ASSERT_EQ(rig.controller.formatCassette(rig.text).status, LinkStatus::LinkFailure);
    ASSERT_FALSE(rig.controller.namesKnown());
    rig.adapter.plugIn();
    ASSERT_EQ(rig.controller.session().link().FindDevice(), LinkStatus::Ok);
    writeCatalogToCassette(rig.adapter, cassetteNames);
}

TEST(ControllerZoneWrite, WritesTheZoneThenAsksTheNameThenWritesTheCatalog) {
    ControllerRig rig;
    readNames(rig, someNames());
    rig.controller.selectZone(7);
    const std::vector<std::uint8_t> formattedZone = zoneBytes(rig.adapter, 7);
    std::vector<std::uint8_t> zoneWhileAsked;
    ZoneNames catalogWhileAsked;
    ScriptedPrompt prompt;
    prompt.answers = {"НОВОЕ"};
    prompt.whileAsked = [&] {
        zoneWhileAsked = zoneBytes(rig.adapter, 7);
        catalogWhileAsked = readCatalogFromCassette(rig.adapter);
    };

    const ZoneWriteResult write = rig.controller.writeZone(aProgram(), prompt, rig.text);
    EXPECT_EQ(write.step, ZoneWriteStep::ZoneWritten);
    EXPECT_EQ(write.status, LinkStatus::Ok);
    EXPECT_EQ(prompt.offers, std::vector<std::string>{"OLD"});
    // The zone was on the cassette when the name was asked, the catalog not yet changed.
    EXPECT_NE(zoneWhileAsked, formattedZone);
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

TEST(ControllerZoneWrite, UnknownNamesAreReadBeforeTheCatalogIsWritten) {
    ControllerRig rig;
    loseTheNames(rig, someNames());
    EXPECT_EQ(rig.controller.names()[0], "?");
    rig.controller.selectZone(3);
    ScriptedPrompt prompt;
    prompt.answers = {"THIRD"};
    ASSERT_EQ(rig.controller.writeZone(aProgram(), prompt, rig.text).status, LinkStatus::Ok);
    // The other zones keep the cassette's names, not the "?" shown while they were unknown.
    ZoneNames expected = someNames();
    expected[3] = "THIRD";
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), expected);
    EXPECT_TRUE(rig.controller.namesKnown());
    EXPECT_EQ(rig.controller.names(), expected);
}

TEST(ControllerZoneWrite, UnknownNamesThatCannotBeReadStopTheWriteBeforeTheZone) {
    ControllerRig rig;
    loseTheNames(rig, someNames());
    rig.adapter.removeCassette();
    const std::vector<std::uint8_t> zoneBefore = zoneBytes(rig.adapter, 3);
    rig.controller.selectZone(3);
    ScriptedPrompt prompt;
    const ZoneWriteResult write = rig.controller.writeZone(aProgram(), prompt, rig.text);
    EXPECT_EQ(write.status, LinkStatus::NoCassette);
    EXPECT_EQ(write.step, ZoneWriteStep::LinkNotReady);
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
        writeFile(path, "X1\r\n");
        if (c.chosenByRestore) {
            rig.controller.planRestore(path);
        } else {
            rig.controller.loadProgramFile(path, rig.text);
        }
    }
    ScriptedPrompt prompt;
    prompt.answers = {"NEW"};
    ASSERT_EQ(rig.controller.writeZone(aProgram(), prompt, rig.text).status, LinkStatus::Ok);
    // The second write offers the name the first one gave: the file is forgotten.
    ASSERT_EQ(rig.controller.writeZone(aProgram(), prompt, rig.text).status, LinkStatus::Ok);
    EXPECT_EQ(prompt.offers, (std::vector<std::string>{c.offered, "NEW"}));
}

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

TEST(ControllerZoneWrite, AsksAgainUntilTheNameCanBeKeptAndSaysWhatIsCut) {
    ControllerRig rig;
    readNames(rig, someNames());
    rig.controller.selectZone(7);
    ScriptedPrompt prompt;
    prompt.answers = {"A\tB", "Вал \xE2\x9C\x93", "Шпиндель вала редуктора, вариант 2"};
    ASSERT_EQ(rig.controller.writeZone(aProgram(), prompt, rig.text).status, LinkStatus::Ok);
    EXPECT_EQ(prompt.offers.size(), 3u);
    EXPECT_EQ(prompt.refusals,
              (std::vector<std::string>{
                  "A program name may not hold line ends, tabs or other control characters.",
                  "The cassette cannot store these characters of the name: \xE2\x9C\x93"}));
    EXPECT_EQ(prompt.shortened, std::vector<std::string>{"Шпиндель вала редуктора, вариа"});
    EXPECT_EQ(readCatalogFromCassette(rig.adapter)[7], cp("Шпиндель вала редуктора, вариа"));
}

TEST(ControllerZoneWrite, TextThatDoesNotParseAsksNoNameAndKeepsTheFileChosen) {
    ControllerRig rig;
    readNames(rig, someNames());
    const std::string path = rig.folder.file("CHOSEN.TXT");
    writeFile(path, "X1\r\n");
    rig.controller.loadProgramFile(path, rig.text);
    ScriptedPrompt prompt;
    const ZoneWriteResult write = rig.controller.writeZone({"X1)"}, prompt, rig.text);
    EXPECT_EQ(write.step, ZoneWriteStep::NotParsed);
    EXPECT_TRUE(prompt.offers.empty());
    EXPECT_TRUE(prompt.overwrites.empty());  // zone 101 holds FIRST, but nothing would be written
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), someNames());
    EXPECT_EQ(rig.controller.chosenFile(), path);
}

TEST(ControllerCommands, RunOneAtATimeAndAFailedOneEndsItsTurn) {
    ControllerRig rig;
    readNames(rig, someNames());
    ScriptedPrompt prompt;
    TextAreaModel otherText;
    prompt.whileAsked = [&] {
        EXPECT_THROW(rig.controller.readCatalog(otherText), CommandOverlap);
        EXPECT_THROW(rig.controller.tick(), CommandOverlap);
        EXPECT_THROW(rig.controller.formatCassette(otherText), CommandOverlap);
    };
    ASSERT_EQ(rig.controller.writeZone(aProgram(), prompt, rig.text).status, LinkStatus::Ok);
    EXPECT_EQ(prompt.offers.size(), 1u);
    EXPECT_TRUE(otherText.lines.empty());
    // A frame number that is not an integer throws out of the write; the next command runs.
    EXPECT_ANY_THROW(rig.controller.writeZone({"N1A X1"}, prompt, rig.text));
    EXPECT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
}

TEST(ControllerState, TheCurrentZoneIsOneOfTheCassettes) {
    ControllerRig rig;
    readNames(rig, someNames());
    for (const int zone : {0, 7, 79}) {
        rig.controller.selectZone(zone);
        EXPECT_EQ(rig.controller.currentZone(), zone);
        EXPECT_EQ(rig.controller.offeredTextFileName(),
                  cp1251::toUtf8(someNames()[static_cast<std::size_t>(zone)]));
    }
    EXPECT_THROW(rig.controller.selectZone(80), std::out_of_range);
    EXPECT_THROW(rig.controller.selectZone(-1), std::out_of_range);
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
    EXPECT_EQ(readFile(path).substr(kImageDataBytes), catalogListing(someNames()));
}

TEST(ControllerSave, NamesThatCannotBeReadLeaveNoFile) {
    ControllerRig rig;
    loseTheNames(rig, someNames());
    rig.adapter.removeCassette();
    const std::string path = rig.folder.file("saved.zmu");
    NamesUnknown namesFailure;
    EXPECT_FALSE(rig.controller.saveCassette(path, rig.text, namesFailure).has_value());
    EXPECT_EQ(namesFailure.status, LinkStatus::NoCassette);
    EXPECT_FALSE(fileExists(path));
}

TEST(ControllerRestore, ReviewsTheImageAndTakesItsNames) {
    ControllerRig rig;
    readNames(rig, someNames());
    CassetteImage image = CassetteImage::formatted();
    ZoneNames imageNames;
    imageNames[2] = "FROM THE IMAGE";
    imageNames[5] = "BAD\nNAME";
    image.setNames(imageNames);
    const std::string path = rig.folder.file("image.zmu");
    writeFile(path, image.fileBytes(imageNames));

    const RestorePlan plan = rig.controller.planRestore(path);
    ASSERT_TRUE(plan.read.image.has_value());
    EXPECT_EQ(plan.review.namesNotText, std::vector<int>{5});
    EXPECT_TRUE(plan.review.programZones.empty());
    EXPECT_EQ(rig.controller.chosenFile(), path);

    ASSERT_EQ(rig.controller.restoreCassette(*plan.read.image, rig.text).status, LinkStatus::Ok);
    EXPECT_EQ(rig.controller.names(), imageNames);
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), imageNames);
}

TEST(ControllerRestore, ANameListThatCannotBeReadBackIsShownUnknown) {
    ControllerRig rig;
    readNames(rig, someNames());
    rig.controller.selectZone(7);
    const int zoneWriteExchanges = 2 + 16 * 11;
    rig.adapter.unplugAtExchange(kZoneCount * zoneWriteExchanges + 30);
    const CassetteImage image = CassetteImage::formatted();
    EXPECT_EQ(rig.controller.restoreCassette(image, rig.text).status, LinkStatus::LinkFailure);
    EXPECT_FALSE(rig.controller.namesKnown());
    ZoneNames unknown;
    unknown.fill("?");
    EXPECT_EQ(rig.controller.names(), unknown);
    // A text save offers no name it does not know.
    EXPECT_EQ(rig.controller.offeredTextFileName(), "");
}

struct OverwriteCase {
    std::string name;
    std::string zoneName;  // Windows-1251
    std::vector<std::string> text;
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
    for (const bool allow : {false, true}) {
        ControllerRig rig;
        ZoneNames names;
        names[4] = c.zoneName;
        readNames(rig, names);
        rig.controller.selectZone(4);
        const std::vector<std::uint8_t> zoneBefore = zoneBytes(rig.adapter, 4);
        ScriptedPrompt prompt;
        prompt.allowOverwrite = allow;
        const ZoneWriteResult write = rig.controller.writeZone(c.text, prompt, rig.text);
        if (c.asked == ZoneOverwrite::Kind::None) {
            EXPECT_TRUE(prompt.overwrites.empty());
            EXPECT_EQ(write.step, ZoneWriteStep::ZoneWritten);
            break;
        }
        ASSERT_EQ(prompt.overwrites.size(), 1u);
        EXPECT_EQ(prompt.overwrites[0].kind, c.asked);
        EXPECT_EQ(prompt.overwrites[0].zone, 4);
        EXPECT_EQ(prompt.overwrites[0].currentName, cp1251::toUtf8(c.zoneName));
        EXPECT_EQ(write.declined, !allow);
        if (!allow) {
            EXPECT_TRUE(prompt.offers.empty());
            EXPECT_EQ(zoneBytes(rig.adapter, 4), zoneBefore);
            EXPECT_EQ(readCatalogFromCassette(rig.adapter), names);
        } else {
            EXPECT_EQ(write.step, ZoneWriteStep::ZoneWritten);
            EXPECT_EQ(write.status, LinkStatus::Ok);
        }
    }
}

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
    rig.controller.today = [] {
        return std::chrono::year_month_day(std::chrono::year(2024), std::chrono::month(3),
                                           std::chrono::day(5));
    };
    ScriptedPrompt prompt;
    prompt.answers = {c.answer};
    ASSERT_EQ(rig.controller.writeZone(aProgram(), prompt, rig.text).status, LinkStatus::Ok);
    EXPECT_EQ(rig.controller.names()[4], c.kept);
    EXPECT_EQ(readCatalogFromCassette(rig.adapter)[4], c.kept);
}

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
    ScriptedPrompt prompt;
    prompt.answers = {"THIRD"};
    prompt.whileAsked = [&] { rig.adapter.removeCassette(); };
    const ZoneWriteResult write = rig.controller.writeZone(aProgram(), prompt, rig.text);
    EXPECT_EQ(write.step, ZoneWriteStep::ZoneWritten);
    EXPECT_NE(write.status, LinkStatus::Ok);
    EXPECT_EQ(readCatalogFromCassette(rig.adapter), someNames());
    EXPECT_EQ(rig.controller.names()[3], "?");
    EXPECT_FALSE(rig.controller.namesKnown());

    // Read back, the list shows what the cassette holds.
    rig.adapter.insertCassette();
    ASSERT_EQ(rig.controller.readCatalog(rig.text).status, LinkStatus::Ok);
    EXPECT_EQ(rig.controller.names(), someNames());
}

}  // namespace
}  // namespace zmu::test
