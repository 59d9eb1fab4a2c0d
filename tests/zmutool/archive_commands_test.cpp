// SPDX-License-Identifier: GPL-3.0-or-later
// zmutool archive: the log, a version's text, a search, a diff, an export and the import of old
// backups, with the exit statuses and messages of the other commands.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "archive/program_archive.h"
#include "storage/text_file.h"
#include "storage/utf8_path.h"
#include "tests/support/cassette_bytes.h"
#include "tool_fixture.h"
#include "tools/zmutool/archive_choice.h"

namespace zmu::tool::testing {
namespace {

namespace fs = std::filesystem;
using archive::Direction;
using test::cp;

// Runs the archive commands of zmutool against a small archive and checks exit statuses, output
// and messages. The fixture makes zone images by running the tool itself, then adds two saves a
// day apart directly through ProgramArchive. Tests reach them through archiveRun, naming a version
// as the save's ID, a colon and the zone label. The import test adds more versions to the same
// folder and checks them through both the tool and the archive class.
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kDecember17 = 1797546714;  // 2026-12-17T22:31:54Z

class ArchiveCommands : public ToolTest {
  protected:
    // The zone image put would make of the text.
    archive::ZoneImage zoneOf(const std::string& text) {
        // The scratch commands run with --no-archive, so making a zone leaves nothing in the
        // archive under test.
        const std::string image = path("scratch.zmu");
        // SetUp calls this several times with the same scratch name; removing the file lets each
        // call start from a new image.
        fs::remove(pathFromUtf8(image));
        EXPECT_EQ(runTool({"--no-archive", "new", image}).exitCode, 0);
        const std::string textFile = writeFile("scratch.txt", text);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(runTool({"--no-archive", "put", image, "101", textFile, "--name", "X"}).exitCode,
                  0);
        archive::ZoneImage zone{};
        // Label 101 is zone index 0, so the zone just put is the first one in the image.
        const CassetteImage read = readImage("scratch.zmu");
        std::memcpy(zone.data(), read.zone(0).data(), zone.size());
        return zone;
    }

    void SetUp() override {
        ToolTest::SetUp();
        folder = path("archive");
        std::string changed = sampleProgramText();
        // The sample text must contain S500: otherwise find gives npos and replace throws. This
        // one word is the difference that the search and diff tests look for.
        changed.replace(changed.find("S500"), 4, "S600");
        archive::ProgramArchive archive(pathFromUtf8(folder));
        archive::Origin origin;
        origin.program = "zmu";
        origin.pc = "ЦЕХ-1";
        origin.where = "cassette";
        origin.operation = "save";
        origin.timeUtc = kDecember17;
        // One save with two zones, so both versions share this ID. Zones are given by index here:
        // 4 is label 105 and 5 is label 106.
        first = archive.add(origin, {{4, cp("ВАЛ 5"), zoneOf(sampleProgramText())},
                                     {5, "FLANGE", zoneOf("%0\r\nN1 X1\r\n^\r\n")}});
        // The same origin is reused, so the program, PC and place carry over and only the time,
        // direction and operation change. A day later makes this save the newest.
        origin.timeUtc += kDay;
        origin.direction = Direction::WrittenTo;
        origin.operation = "zone write";
        second = archive.add(origin, {{4, cp("ВАЛ 6"), zoneOf(changed)}});
    }

    // Puts the archive folder and the command word before the arguments, so an empty list still
    // runs "archive" with no command after it.
    RunResult archiveRun(std::vector<std::string> args) {
        args.insert(args.begin(), {"--archive", folder, "archive"});
        return runTool(args);
    }

    std::string folder;
    std::string first;
    std::string second;
};

TEST_F(ArchiveCommands, LogListsEveryZoneNewestFirstAndFilters) {
    // The expected lines fix the order: the newer save first, then the zones of the older one by
    // label. The name filter is given in lower case and must still match, and a date after both
    // saves gives empty output with status 0, not an error.
    const struct {
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {{},
         second + ":105\t2026-12-18T22:31:54Z\twritten to\t105\tВАЛ 6\tЦЕХ-1\tcassette\n" + first +
             ":105\t2026-12-17T22:31:54Z\tread from\t105\tВАЛ 5\tЦЕХ-1\tcassette\n" + first +
             ":106\t2026-12-17T22:31:54Z\tread from\t106\tFLANGE\tЦЕХ-1\tcassette\n"},
        {{"--zone", "106"},
         first + ":106\t2026-12-17T22:31:54Z\tread from\t106\tFLANGE\tЦЕХ-1\tcassette\n"},
        {{"--name", "вал 5"},
         first + ":105\t2026-12-17T22:31:54Z\tread from\t105\tВАЛ 5\tЦЕХ-1\tcassette\n"},
        {{"--since", "2026-12-18"},
         second + ":105\t2026-12-18T22:31:54Z\twritten to\t105\tВАЛ 6\tЦЕХ-1\tcassette\n"},
        {{"--since", "2027-01-01"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"log"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult result = archiveRun(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The options are printed on failure, as they are what tells the cases apart.
        EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.options);
    }
}

TEST_F(ArchiveCommands, RefusesWhatItCannotDoWithAReason) {
    // Label 181 is one past the last of the 80 zones, which run from 101 to 180. The messages are
    // compared as substrings, so the text around them may change freely.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"log", "--since", "yesterday"}, 2, "--since 'yesterday' is no date"},
        {{"log", "--zone", "181"}, 2, "zone '181' is not a zone label"},
        {{"show", "nothing:105"}, 2, "nothing:105: is no version in the archive"},
        {{"show"}, 2, "missing arguments"},
        {{"diff", "x:101"}, 2, "missing arguments"},
        {{"export", "x:101"}, 2, "x:101: is no version"},
        {{"search", ""}, 2, "the text to search for is empty"},
        {{"import"}, 2, "missing arguments"},
        {{"rename"}, 2, "unknown archive command 'rename'"},
        {{}, 2, "no archive command given"},
    };
    for (const auto& c : cases) {
        const RunResult result = archiveRun(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << ::testing::PrintToString(c.args);
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // A refusal must leave standard output empty, so that a script reading it never takes a
        // message for data.
        EXPECT_EQ(result.out, "");
    }
    // Calls runTool directly, since archiveRun would supply the folder that this case has to lack.
    const RunResult none = runTool({"--no-archive", "archive", "log"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("no archive folder"), std::string::npos) << none.err;
}

TEST_F(ArchiveCommands, ShowsExportsAndDiffsAVersionsText) {
    // Asks for the older save although zone 105 has a newer version, so the text must still have
    // S500. Equality with the sample also shows that put, archive and show together lose nothing.
    const RunResult shown = archiveRun({"show", first + ":105"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, sampleProgramText());

    const RunResult exported = archiveRun({"export", second + ":105", "-o", path("back.TXT")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(readFile("back.TXT").find("S600"), std::string::npos);
    // A dash as the output file sends the text to standard output.
    EXPECT_EQ(archiveRun({"export", first + ":105", "-o", "-"}).out, sampleProgramText());

    // The statuses follow the diff convention: 0 for equal texts, 1 for different ones, so 1 is no
    // failure here.
    EXPECT_EQ(archiveRun({"diff", first + ":105", first + ":105"}).exitCode, 0);
    const RunResult diff = archiveRun({"diff", first + ":105", second + ":105"});
    EXPECT_EQ(diff.exitCode, 1) << diff.err;
    EXPECT_NE(diff.out.find("--- " + first + ":105\n+++ " + second + ":105\n"), std::string::npos)
        << diff.out;
    // The leading line break ties the match to the start of a line, and the removed line must come
    // directly before the added one.
    EXPECT_NE(diff.out.find("\n- N1   S500 \n+ N1   S600 \n"), std::string::npos) << diff.out;
}

TEST_F(ArchiveCommands, SearchesNamesAndProgramText) {
    // Lower case again, while the program has S600; only the second save contains it.
    const RunResult byText = archiveRun({"search", "s600"});
    ASSERT_EQ(byText.exitCode, 0) << byText.err;
    // The first field, up to the tab, is the full version ID that show and export accept.
    EXPECT_EQ(byText.out.substr(0, byText.out.find('\t')), second + ":105");
    EXPECT_EQ(std::count(byText.out.begin(), byText.out.end(), '\n'), 1);
    // Each hit is one line, so the count of line ends is the count of hits: ВАЛ 5 and ВАЛ 6 match,
    // FLANGE does not.
    const RunResult byName = archiveRun({"search", "вал"});
    EXPECT_EQ(std::count(byName.out.begin(), byName.out.end(), '\n'), 2) << byName.out;
    EXPECT_EQ(archiveRun({"search", "NOWHERE"}).out, "");
}

TEST_F(ArchiveCommands, ImportsOldBackupsWithTheirFilesTimesOnce) {
    writeImage("old.zmu", CassetteImage::fromFileBytes(test::patternImageData(5)).value());
    // The file name carries both the zone and the program name: 107 and "VAL 9". The next file has
    // no number and so names no zone.
    const std::string text = writeFile("107_VAL 9.TXT", sampleProgramText());
    const std::string unnamed = writeFile("VAL.TXT", sampleProgramText());
    const std::string broken = writeFile("108_BAD.TXT", "%0\r\nN1 Q?\r\n^\r\n");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    // Set before the import, which has to take the version's time from the file.
    fs::last_write_time(pathFromUtf8(path("old.zmu")), old);

    const RunResult imported = archiveRun({"import", path("old.zmu"), text});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out,
              path("old.zmu") + ": 80 zones imported\n" + text + ": 1 zone imported\n");
    // The same files again: the import must recognise both, add nothing and still succeed.
    const RunResult again = archiveRun({"import", path("old.zmu"), text});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out,
              path("old.zmu") + ": in the archive already\n" + text + ": in the archive already\n");

    archive::ProgramArchive archive(pathFromUtf8(folder));
    archive::LogFilter zone107;
    // Index 6 is label 107, which both imports filled: once from the image's 80 zones and once
    // from the text file.
    zone107.zone = 6;
    const std::vector<archive::ZoneVersion> versions = archive.log(zone107);
    ASSERT_EQ(versions.size(), 2U);
    // The text file was written just now and the image is dated 400 days back, so newest first
    // puts the text at index 0 and the image at index 1.
    EXPECT_EQ(versions[0].name, "VAL 9");
    EXPECT_EQ(versions[0].origin.operation, "import");
    EXPECT_EQ(versions[0].origin.where, absolutePath(text));
    const auto age = std::chrono::system_clock::now() -
                     std::chrono::system_clock::from_time_t(versions[1].origin.timeUtc);
    // One day less than the 400 set above leaves room for rounding and for conversion between the
    // clocks.
    EXPECT_GT(age, std::chrono::hours(24 * 399)) << "the image's own time, not today's";
    EXPECT_EQ(archiveRun({"show", versions[0].id}).out, sampleProgramText());

    // A missing zone is a usage error with status 2, and the same file goes in once --zone
    // supplies the label. A text that does not parse gives status 1 instead.
    const RunResult noZone = archiveRun({"import", unnamed});
    EXPECT_EQ(noZone.exitCode, 2);
    EXPECT_NE(noZone.err.find("names no zone: give one with --zone"), std::string::npos);
    EXPECT_EQ(archiveRun({"import", "--zone", "110", unnamed}).exitCode, 0);
    const RunResult bad = archiveRun({"import", broken});
    EXPECT_EQ(bad.exitCode, 1) << bad.err;
    EXPECT_NE(bad.err.find("does not parse"), std::string::npos) << bad.err;
}

TEST(ArchiveHelp, ExplainsTheCommands) {
    const RunResult help = runTool({"archive", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // A reverse search limited to position 0 finds the text only at the very start, so the usage
    // line has to come first.
    EXPECT_EQ(help.out.rfind("Usage: zmutool [--archive DIR] archive COMMAND", 0), 0U) << help.out;
    EXPECT_NE(runTool({"--help"}).out.find("archive COMMAND"), std::string::npos);
}

}  // namespace
}  // namespace zmu::tool::testing
