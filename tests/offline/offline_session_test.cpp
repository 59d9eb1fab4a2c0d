// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's commands on a cassette held in an image file: each one goes through the adapter
// protocol to the file, and zmutool finds in the file what the command did.
#include <algorithm>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "session/demo_cassette.h"
#include "storage/image_file.h"
#include "tests/offline/offline_rig.h"
#include "tests/support/cassette_bytes.h"

namespace zmu::test {
namespace {

using tool::testing::runTool;

// The names as the session reads them from the cassette, that is from the file.
ZoneNames namesOnTheCassette(CassetteSession& session, TextAreaModel& text) {
    const CatalogRead read = session.ReadCatalog(text);
    EXPECT_EQ(read.status, LinkStatus::Ok);
    return read.names;
}

struct ReadCase {
    const char* label;
    DecodeView view;
    bool allFrames;
};

class ZoneReadOnAnImage : public OfflineCassetteTest,
                          public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ZoneReadOnAnImage, ShowsTheTextZmutoolExtractsAndChangesNothing) {
    const std::string before = fileBytes(imagePath);
    ASSERT_EQ(session->readZone(1, GetParam().view, text), LinkStatus::Ok);

    const std::vector<std::string> fromTool = extracted(imagePath, "102", GetParam().allFrames);
    ASSERT_GT(fromTool.size(), 5u);
    EXPECT_EQ(text.lines, fromTool);
    EXPECT_EQ(fileBytes(imagePath), before);
    expectWholeImageOfTheCassette();
}

INSTANTIATE_TEST_SUITE_P(Views, ZoneReadOnAnImage,
                         ::testing::Values(ReadCase{"Sentences", DecodeView::Sentences, false},
                                           ReadCase{"AllFrames", DecodeView::AllFrames, true}),
                         [](const ::testing::TestParamInfo<ReadCase>& readCase) {
                             return std::string(readCase.param.label);
                         });

TEST_F(OfflineCassetteTest, WrittenZoneIsInTheFileBeforeItsNameAndListedWithItAfter) {
    const std::vector<std::string> program = extracted(imagePath, "102");
    const std::string before = fileBytes(imagePath);

    const ZoneWriteResult write = writeZone(4, program);
    ASSERT_EQ(write.step, ZoneWriteStep::ZoneWritten);
    // The zone reached the file with its own write, before the name was asked.
    EXPECT_EQ(extracted(imagePath, "105"), program);
    EXPECT_EQ(listed(imagePath)[4], "105\t\tok");
    expectWholeImageOfTheCassette();

    ZoneNames names = namesOnTheCassette(*session, text);
    names[4] = cp("ВАЛ 12");
    ASSERT_EQ(session->finishZoneWrite(names, text), LinkStatus::Ok);

    const std::vector<std::string> list = listed(imagePath);
    EXPECT_EQ(list[1], "102\tВТУЛКА 40\tok");
    EXPECT_EQ(list[4], "105\tВАЛ 12\tok");
    EXPECT_EQ(list[5], "106\t\tempty");
    EXPECT_EQ(extracted(imagePath, "105"), program);
    // Only zone 105 and the catalog changed.
    const std::string after = fileBytes(imagePath);
    EXPECT_EQ(after.substr(0, 4 * kZoneImageBytes), before.substr(0, 4 * kZoneImageBytes));
    EXPECT_EQ(after.substr(5 * kZoneImageBytes, kImageZonesBytes - 5 * kZoneImageBytes),
              before.substr(5 * kZoneImageBytes, kImageZonesBytes - 5 * kZoneImageBytes));
    expectWholeImageOfTheCassette();

    // A window opened on the file later finds the same.
    closeSession();
    openSession();
    EXPECT_EQ(namesOnTheCassette(*session, text)[4], cp("ВАЛ 12"));
    ASSERT_EQ(session->readZone(4, DecodeView::Sentences, text), LinkStatus::Ok);
    EXPECT_EQ(text.lines, program);
}

// A zone write whose file write fails (a full disk, a lost share) is a write error, and neither the
// file nor the cassette the window reads holds any of it.
TEST_F(OfflineCassetteTest, AZoneWriteTheFileCannotTakeIsAWriteErrorAndChangesNothing) {
    const std::vector<std::string> program = extracted(imagePath, "102");
    const std::string before = fileBytes(imagePath);
    store->setBeforeRename([] { return false; });

    const ZoneWriteResult write = writeZone(4, program);
    EXPECT_EQ(write.status, LinkStatus::WriteError);
    EXPECT_NE(write.step, ZoneWriteStep::ZoneWritten);
    EXPECT_TRUE(fileBytes(imagePath) == before);
    ASSERT_EQ(session->readZone(4, DecodeView::Sentences, text), LinkStatus::Ok);
    EXPECT_EQ(text.lines, extracted(imagePath, "105"));

    // Once the file takes writes again, the same write goes through.
    store->setBeforeRename({});
    EXPECT_EQ(writeZone(4, program).step, ZoneWriteStep::ZoneWritten);
    EXPECT_EQ(extracted(imagePath, "105"), program);
    expectWholeImageOfTheCassette();
}

TEST_F(OfflineCassetteTest, FormatLeavesEveryZoneEmptyAndUnnamedInTheFile) {
    const CassetteWrite format = session->formatCassette(text);
    ASSERT_EQ(format.status, LinkStatus::Ok);
    ASSERT_TRUE(format.names.has_value());

    const std::vector<std::string> list = listed(imagePath);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        EXPECT_EQ(list[std::size_t(zone)], std::to_string(101 + zone) + "\t\tempty");
    }
    const std::string blank = path("blank.zmu");
    ASSERT_EQ(runTool({"new", blank}).exitCode, 0);
    EXPECT_EQ(extracted(imagePath, "102"), extracted(blank, "102"));
    expectWholeImageOfTheCassette();
}

TEST_F(OfflineCassetteTest, RestoreFromAnotherImageFileMakesTheFileThatImage) {
    const SampleProgram& other = samplePrograms().back();
    const std::string source = makeImage("other.zmu", "180", other.lines, "ПОСЛЕДНЯЯ");
    const std::string sourceBytes = fileBytes(source);

    const ImageRead read = CassetteSession::readCassetteImage(source);
    ASSERT_TRUE(read.image.has_value()) << read.reason;
    const CassetteWrite restore = session->restoreCassette(*read.image, text);
    ASSERT_EQ(restore.status, LinkStatus::Ok);

    const std::string restored = fileBytes(imagePath);
    EXPECT_EQ(restored.substr(0, kImageDataBytes), sourceBytes.substr(0, kImageDataBytes));
    EXPECT_EQ(listed(imagePath), listed(source));
    EXPECT_EQ(listed(imagePath)[79], "180\tПОСЛЕДНЯЯ\tok");
    EXPECT_EQ(listed(imagePath)[1], "102\t\tempty");
    EXPECT_EQ(extracted(imagePath, "180"), extracted(source, "180"));
    EXPECT_EQ(fileBytes(source), sourceBytes);
    expectWholeImageOfTheCassette();
}

TEST_F(OfflineCassetteTest, SavingTheWholeCassetteGivesTheImagesZonesAndCatalog) {
    // A second zone and name first, so that the copy is more than the fixture's own file.
    const std::vector<std::string> program = extracted(imagePath, "102");
    ASSERT_EQ(writeZone(79, program).step, ZoneWriteStep::ZoneWritten);
    ZoneNames names = namesOnTheCassette(*session, text);
    names[79] = cp("КОПИЯ");
    ASSERT_EQ(session->finishZoneWrite(names, text), LinkStatus::Ok);
    const std::string image = fileBytes(imagePath);

    const std::string copy = path("copy.zmu");
    const CassetteSave save = session->saveCassette(copy, names, text);
    ASSERT_EQ(save.file, FileOutcome::Done);
    ASSERT_EQ(save.status, LinkStatus::Ok);

    const std::string saved = fileBytes(copy);
    EXPECT_EQ(saved.substr(0, kImageZonesBytes), image.substr(0, kImageZonesBytes));
    EXPECT_EQ(saved.substr(kImageCatalogOffset, kCatalogAreaBytes),
              image.substr(kImageCatalogOffset, kCatalogAreaBytes));
    EXPECT_EQ(listed(copy), listed(imagePath));
    // The image itself was only read.
    EXPECT_EQ(fileBytes(imagePath), image);
    expectWholeImageOfTheCassette();
}

// Another window, on the adapter, saves its cassette onto the image this one has open: the next
// change here would write the image back from memory and lose that save, so it is refused.
TEST_F(OfflineCassetteTest, SaveOntoTheOpenImageIsRefusedAndSaysWhoHoldsIt) {
    AdapterEmulator otherAdapter;
    otherAdapter.plugIn();
    formatCassette(otherAdapter);
    otherAdapter.insertCassette();
    SteppingLinkClock otherClock;
    CassetteSession other(otherAdapter, otherClock);
    other.LoadHidLibrary();
    ASSERT_EQ(other.link().FindDevice(), LinkStatus::Ok);
    const std::string before = fileBytes(imagePath);

    for (CassetteSession* saving : {&other, session}) {
        TextAreaModel otherText;
        const CassetteSave save = saving->saveCassette(imagePath, ZoneNames{}, otherText);
        EXPECT_EQ(save.file, FileOutcome::Refused);
        EXPECT_NE(save.problem.find("is open in zmu"), std::string::npos) << save.problem;
        EXPECT_TRUE(otherText.lines.empty());
        EXPECT_EQ(fileBytes(imagePath), before);
    }
    expectWholeImageOfTheCassette();
}

}  // namespace
}  // namespace zmu::test
