// SPDX-License-Identifier: GPL-3.0-or-later
// Every command that reads or writes zones leaves a record of them, with the right direction, and
// a command whose record cannot be made reports the one warning line and nothing else different.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "layout/memory_map.h"
#include "session/archive_recorder.h"
#include "storage/image_file.h"
#include "tests/session/scripted_zone_write.h"
#include "tests/session/session_rig.h"
#include "tests/support/case_name.h"

namespace zmu::test {
namespace {

using archive::Direction;

// One row of the table the parameterized tests run over: how to start a command, and what its
// records must say. The operation is the text expected in each record's origin, and the zone count
// is the number of versions a single run must add.
struct RecordedCommand {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* operation;
    Direction direction;
    std::size_t zones;
    // Runs the command on a rig whose cassette holds the pattern; false when it did not succeed.
    std::function<bool(ControllerRig&)> run;
};

bool readZone9(ControllerRig& rig) {
    rig.controller.selectZone(9);
    return rig.controller.readZone(DecodeView::Sentences, rig.text) == LinkStatus::Ok;
}

bool writeZone9(ControllerRig& rig) {
    rig.controller.selectZone(9);
    ScriptedSurface surface;
    // A new name for zone 9, different from the one the rig's catalog starts with. The record has
    // to carry the name as it stands after the write.
    surface.answers = {cp1251::toUtf8(cp("ВАЛ 5"))};
    const ScriptedZoneWrite write =
        writeZoneAnswering(rig.controller, samplePrograms().front().lines, surface, rig.text);
    // Both parts are checked: the step says that the zone was written, the status that the catalog
    // write after it went through as well.
    return write.step == ZoneWriteStep::ZoneWritten && write.status == LinkStatus::Ok;
}

bool save(ControllerRig& rig) {
    NamesUnknown namesFailure;
    // An empty result means that the names could not be read and no save was made, which is why it
    // is tested before its status.
    const std::optional<CassetteSave> saved =
        rig.controller.saveCassette(rig.folder.file("saved.zmu"), rig.text, namesFailure);
    return saved && saved->status == LinkStatus::Ok && saved->image;
}

bool restore(ControllerRig& rig) {
    CassetteImage image = CassetteImage::formatted();
    ZoneNames names;
    // The image brings its own name list, so a record that kept the names from before the restore
    // would be caught.
    names[3] = cp("ИЗ ОБРАЗА");
    image.setNames(names);
    return rig.controller.restoreCassette(image, rig.text).status == LinkStatus::Ok;
}

bool format(ControllerRig& rig) {
    return rig.controller.formatCassette(rig.text).status == LinkStatus::Ok;
}

bool compare(ControllerRig& rig) {
    const std::string path = rig.folder.file("other.zmu");
    // A formatted image differs from the pattern on the cassette. The comparison still counts as
    // successful, since the status tells how the link did and not whether the contents agree.
    writeFile(path, CassetteImage::formatted().fileBytes());
    const ImageCompare compared = rig.controller.compareWithImage(path, rig.text);
    return compared.compare && compared.compare->status == LinkStatus::Ok;
}

bool listStates(ControllerRig& rig) {
    int failedZone = -1;
    return rig.controller.readZoneStates(rig.text, failedZone) == LinkStatus::Ok;
}

// The direction is seen from the cassette: a comparison only reads it, although a file is involved
// too. Commands over the whole cassette must leave one record for each zone.
const RecordedCommand kCommands[] = {
    {"ZoneRead", "zone read", Direction::ReadFrom, 1, readZone9},
    {"ZoneWrite", "zone write", Direction::WrittenTo, 1, writeZone9},
    {"Save", "save", Direction::ReadFrom, kZoneCount, save},
    {"Restore", "restore", Direction::WrittenTo, kZoneCount, restore},
    {"Format", "format", Direction::WrittenTo, kZoneCount, format},
    {"Compare", "compare", Direction::ReadFrom, kZoneCount, compare},
    {"ListStates", "list", Direction::ReadFrom, kZoneCount, listStates},
};

// A rig whose cassette holds distinct bytes in every zone and whose names are known.
struct RecordingRig : ControllerRig {
    // Brings the controller to the state a command normally starts from, with the catalog read.
    // The recorder exists from here on but is not attached, so nothing done in this constructor
    // gets into the archive, and each test decides whether to attach it.
    explicit RecordingRig(const std::filesystem::path& archiveFolder)
        : archive(std::make_shared<archive::ProgramArchive>(archiveFolder)),
          recorder(archive, {"zmu", "pc-1", "operator"}, [] { return std::int64_t{1797546714}; }) {
        fillCassetteWithPattern(adapter, 7);
        ZoneNames names;
        names[9] = cp("СТАРОЕ");
        writeCatalogToCassette(adapter, names);
        // ASSERT macros return from the function and cannot be used in a constructor, so the
        // failure is added by hand.
        if (controller.readCatalog(text).status != LinkStatus::Ok) {
            ADD_FAILURE() << "the catalog could not be read";
        }
        // Drops the lines of the catalog read, leaving only the command's own lines for the tests
        // to compare.
        text.lines.clear();
    }

    // Must stay declared before the recorder: members are built in declaration order, and the
    // recorder is built from this pointer.
    std::shared_ptr<archive::ProgramArchive> archive;
    FolderArchiveRecorder recorder;
};

class ArchiveRecording : public ::testing::TestWithParam<RecordedCommand> {};

TEST_P(ArchiveRecording, RecordsEveryZoneTheCommandSawAsTheCassetteHoldsIt) {
    const RecordedCommand& command = GetParam();
    TempFolder archiveFolder;
    RecordingRig rig(archiveFolder.path());
    rig.controller.setArchiveRecorder(&rig.recorder);
    ASSERT_TRUE(command.run(rig));

    const std::vector<archive::ZoneVersion> versions = rig.archive->log({});
    ASSERT_EQ(versions.size(), command.zones);
    // Read after the command, so for a write, a restore or a format these are the new names.
    const ZoneNames names = readCatalogFromCassette(rig.adapter);
    for (const archive::ZoneVersion& version : versions) {
        EXPECT_EQ(version.origin.operation, command.operation);
        EXPECT_EQ(version.origin.direction, command.direction);
        EXPECT_EQ(version.origin.where, "cassette");
        EXPECT_EQ(version.origin.program, "zmu");
        EXPECT_EQ(version.origin.pc, "pc-1");
        // What the zone holds now is what was read from it or written to it.
        const std::optional<archive::ZoneImage> image = rig.archive->image(version.contentId);
        ASSERT_TRUE(image);
        const std::vector<std::uint8_t> onCassette = zoneBytes(rig.adapter, version.zone);
        // Compares only as many bytes as the archived image has. The cassette's zone must be at
        // least that long.
        EXPECT_TRUE(std::equal(image->begin(), image->end(), onCassette.begin()))
            << "zone " << version.zone;
        EXPECT_EQ(version.name, names[static_cast<std::size_t>(version.zone)])
            << "zone " << version.zone;
    }
    // The count alone would not show that the right zone was recorded.
    if (command.zones == 1) {
        EXPECT_EQ(versions.front().zone, 9);
    }
}

TEST_P(ArchiveRecording, AFailedRecordIsOneWarningLineAndChangesNothingElse) {
    const RecordedCommand& command = GetParam();
    // The command first runs with a working archive, and its lines become the reference for the
    // failing run. The inner scope ends that rig and its folder before the second one is made.
    std::vector<std::string> recordedLines;
    {
        TempFolder archiveFolder;
        RecordingRig rig(archiveFolder.path());
        rig.controller.setArchiveRecorder(&rig.recorder);
        ASSERT_TRUE(command.run(rig));
        recordedLines = rig.text.lines;
    }
    // The archive's folder is a file: nothing can be stored in it.
    TempFolder folder;
    writeFile(folder.file("archive"), "not a folder");
    RecordingRig rig(folder.path() / "archive");
    rig.controller.setArchiveRecorder(&rig.recorder);
    EXPECT_TRUE(command.run(rig)) << "the command's result is its own";

    // Checked first, and fatally, because back() and pop_back() below need a line to work on.
    ASSERT_EQ(rig.text.lines.size(), recordedLines.size() + 1)
        << ::testing::PrintToString(rig.text.lines);
    const std::string warning = rig.text.lines.back();
    EXPECT_EQ(warning.rfind("archive not updated: ", 0), 0U) << warning;
    // The lines are Windows-1251 text, so the path is converted before it is searched for.
    EXPECT_NE(warning.find(cp1251::fromUtf8(utf8FromPath(folder.path()))), std::string::npos)
        << warning;
    rig.text.lines.pop_back();
    EXPECT_EQ(rig.text.lines, recordedLines);
}

TEST_P(ArchiveRecording, RecordsNothingWithoutARecorder) {
    const RecordedCommand& command = GetParam();
    TempFolder archiveFolder;
    RecordingRig rig(archiveFolder.path());
    ASSERT_TRUE(command.run(rig));
    EXPECT_TRUE(rig.archive->log({}).empty());
    // Building the archive and its recorder must not leave even an empty file or folder behind.
    EXPECT_TRUE(std::filesystem::is_empty(archiveFolder.path()));
}

INSTANTIATE_TEST_SUITE_P(Commands, ArchiveRecording, ::testing::ValuesIn(kCommands),
                         [](const auto& named) { return std::string(named.param.name); });

TEST(ArchiveRecording, AnImageFileOpenedIsRecordedAsReadFromItsPath) {
    TempFolder archiveFolder;
    RecordingRig rig(archiveFolder.path());
    rig.controller.setArchiveRecorder(&rig.recorder);
    // The image is made in memory. The path handed over with it is expected back unchanged as the
    // place in each record, Cyrillic letters included.
    CassetteImage image = CassetteImage::fromFileBytes(patternImageData(3)).value();
    rig.controller.recordImageFile(image, "C:/backups/ЦЕХ.zmu", "open", Direction::ReadFrom,
                                   rig.text);

    const std::vector<archive::ZoneVersion> versions = rig.archive->log({});
    ASSERT_EQ(versions.size(), static_cast<std::size_t>(kZoneCount));
    EXPECT_EQ(versions.front().origin.where, "C:/backups/ЦЕХ.zmu");
    EXPECT_EQ(versions.front().origin.operation, "open");
    // A record that succeeds is silent; only a failed one adds a line.
    EXPECT_TRUE(rig.text.lines.empty());
}

}  // namespace
}  // namespace zmu::test
