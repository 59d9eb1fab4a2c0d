// SPDX-License-Identifier: GPL-3.0-or-later
// The archive as History, the log and the search see it: what is stored, how it lies in the
// folder, and how the records of several PCs read as one archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "archive/content_hash.h"
#include "codec/help_text.h"
#include "codec/text_lines.h"
#include "codec/zone_program_text.h"
#include "storage/file_io.h"
#include "storage/utf8_path.h"
#include "tests/archive/archive_fixture.h"
#include "tests/storage/temp_dir.h"
#include "tests/support/cassette_bytes.h"

namespace zmu::archive {
namespace {

namespace fs = std::filesystem;
using test::cp;
using test::filesUnder;
using test::origin;
using test::patternZone;

// Apart from the hash check, the tests open archives on temporary folders, add zone snapshots
// under a made-up origin, and check what the queries return or which files appear. Times are one
// fixed second plus whole days, so ids, folder names and sort orders can be written out as
// literals. Zones count from 0 in the code but from 101 in ids, records and program file names, so
// zone 4 appears as 105. Several tests write files directly or open a second archive on the same
// folder, which shows that the folder holds the state and not one object.
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kDecember17 = 1797546714;  // 2026-12-17T22:31:54Z

std::vector<std::string> exampleProgram() {
    return helpTextExampleProgram();
}

// Pins both the digest and its lower-case hex spelling. The same text names the files in zones and
// stands in the record lines, so a change of either would part records from their images.
TEST(ProgramArchive, KnowsTheSha256OfAZoneImage) {
    const ZoneImage zeros{};
    // The SHA-256 of 4,096 zero bytes.
    EXPECT_EQ(contentHash(zeros),
              "ad7facb2586fc6e966c004d7d1d16b024f5805ff7cb47c7a85dabd8b48892ca7");
}

TEST(ProgramArchive, StoresEachZoneImageOnceAndEachRecordAsItsOwnFile) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    const std::vector<ZoneSnapshot> monday = {
        {0, cp("ВАЛ 5"), patternZone(1)}, {1, "", patternZone(2)}, {2, "", patternZone(3)}};
    std::vector<ZoneSnapshot> tuesday = monday;
    // Only the middle zone changes, so the three adds bring nine snapshots but four different
    // images: 1, 2 and 3 on Monday, then 4.
    tuesday[1].image = patternZone(4);

    archive.add(origin(kDecember17), monday);
    archive.add(origin(kDecember17 + kDay), tuesday);
    // The same zones again at a later time add no zone or program file, yet they still make a
    // record, and the log lists all 3 x 3 versions without folding.
    archive.add(origin(kDecember17 + 2 * kDay), tuesday);

    EXPECT_EQ(filesUnder(dir.path(), "zones").size(), 4U);
    EXPECT_EQ(filesUnder(dir.path(), "programs").size(), 4U);
    EXPECT_EQ(filesUnder(dir.path(), "records").size(), 3U);
    EXPECT_EQ(archive.log({}).size(), 9U);
}

TEST(ProgramArchive, LaysOutAFolderAPersonUnderstands) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    const ZoneImage program = test::programZone(exampleProgram());
    const std::string id = archive.add(origin(kDecember17, Direction::WrittenTo, "ЦЕХ 2"),
                                       {{4, cp("ВАЛ 5"), program}});

    // rfind with position 0 is a starts-with test. The rest of the id is left open here and only
    // reused below to build the record's path.
    EXPECT_EQ(id.rfind("20261217T223154Z_ЦЕХ 2_", 0), 0U) << id;
    const std::string contentId = contentHash(program);
    // The vectors are compared element by element, so this list must stand in path order. The zone
    // file lies in a subfolder named by the first two digits of its hash.
    const std::vector<std::string> expected = {
        "programs/105_ВАЛ 5_2026-12-17_223154.TXT",
        "records/2026/12/" + id + ".txt",
        "zones/" + contentId.substr(0, 2) + "/" + contentId + ".zone",
    };
    EXPECT_EQ(filesUnder(dir.path()), expected);

    // An image is 4,096 bytes, hence 2,048 words of 16 bits. The copy takes the words in the
    // host's byte order before they are decoded to the expected text.
    std::vector<std::uint16_t> words(2048);
    std::memcpy(words.data(), program.data(), program.size());
    EXPECT_EQ(readWholeFile(dir.file("programs/105_ВАЛ 5_2026-12-17_223154.TXT")),
              joinTextLines(zoneProgramText(words, DecodeView::Sentences)));
    const std::optional<std::string> record =
        readWholeFile(dir.file("records/2026/12/" + id + ".txt"));
    ASSERT_TRUE(record);
    // The name went in as Windows-1251 but is looked for as UTF-8, so this also checks the
    // conversion. The leading line break ties the match to the start of a line.
    EXPECT_NE(record->find("\nzone=105 " + contentId + " ВАЛ 5\n"), std::string::npos) << *record;
    EXPECT_NE(record->find("\ndirection=written to\n"), std::string::npos) << *record;
}

// Only neighbouring versions with the same name and content fold. Zone 7 goes A, A, B, A, so
// newest first it gives A once, B once and A twice; the last A does not join the earlier two,
// because B lies between them.
TEST(ProgramArchive, HistoryListsAZoneNewestFirstWithRepeatsFolded) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    const ZoneImage a = patternZone(10);
    const ZoneImage b = patternZone(11);
    // Zone 8 holds the image that zone 7 gets two days later. It must not show in zone 7's
    // history, which the count of three proves.
    archive.add(origin(kDecember17), {{7, "A", a}, {8, "X", b}});
    archive.add(origin(kDecember17 + kDay), {{7, "A", a}});
    archive.add(origin(kDecember17 + 2 * kDay, Direction::WrittenTo), {{7, "B", b}});
    const std::string newest = archive.add(origin(kDecember17 + 3 * kDay), {{7, "A", a}});

    const std::vector<ZoneVersion> history = archive.history(7);
    ASSERT_EQ(history.size(), 3U);
    // A version's id is its record's id, a colon and the zone's number from 101: zone 7 gives 108.
    EXPECT_EQ(history[0].id, newest + ":108");
    EXPECT_EQ(history[0].name, "A");
    EXPECT_EQ(history[0].repeats, 1);
    EXPECT_EQ(history[1].name, "B");
    EXPECT_EQ(history[1].origin.direction, Direction::WrittenTo);
    EXPECT_EQ(history[2].name, "A");
    EXPECT_EQ(history[2].repeats, 2);
    EXPECT_EQ(history[2].origin.timeUtc, kDecember17 + kDay)
        << "the newest of the run stands for it";
    EXPECT_EQ(history[2].contentId, contentHash(a));
    EXPECT_TRUE(archive.history(9).empty());
}

TEST(ProgramArchive, FindsAVersionByItsIdAndGivesItsImage) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    const ZoneImage image = patternZone(20);
    const std::string id = archive.add(origin(kDecember17), {{79, cp("КОРПУС"), image}});

    // Zone 79 is written as 79 + 101 = 180.
    const std::optional<ZoneVersion> found = archive.find(id + ":180");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->zone, 79);
    EXPECT_EQ(found->name, cp("КОРПУС"));
    EXPECT_EQ(found->origin.pc, "bench-pc");
    EXPECT_EQ(archive.image(found->contentId), image);

    // In turn: a zone the record does not hold, a record id with no zone, an unknown record, an
    // empty record id, and an empty zone number. Each must give nothing rather than the nearest
    // match.
    for (const std::string& missing :
         std::vector<std::string>{id + ":101", id, "nothing:180", ":180", id + ":"}) {
        EXPECT_FALSE(archive.find(missing)) << missing;
    }
    // A well-formed hash with nothing stored under it gives no image, and neither does text that
    // is a path and not a hash.
    EXPECT_FALSE(archive.image(std::string(64, 'f')));
    EXPECT_FALSE(archive.image("../../etc/passwd"));
}

TEST(ProgramArchive, GivesNoImageThatIsNotTheContentItsNamePromises) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    const ZoneImage image = patternZone(21);
    archive.add(origin(kDecember17), {{0, "", image}});
    const std::string contentId = contentHash(image);
    const fs::path file = dir.path() / "zones" / contentId.substr(0, 2) / (contentId + ".zone");
    // Write permission is added first so that a file kept read-only does not stop the replacement
    // on systems that refuse it.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    ZoneImage damaged = image;
    // One flipped bit leaves the size and the file name as they were, so only hashing the content
    // again can tell the damage.
    damaged[100] ^= 1;
    ASSERT_TRUE(
        replaceFileAtomically(utf8FromPath(file), std::string(damaged.begin(), damaged.end())));
    EXPECT_FALSE(archive.image(contentId));
}

TEST(ProgramArchive, LogFiltersByZoneNameAndTime) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    archive.add(origin(kDecember17),
                {{0, cp("вал 5"), patternZone(1)}, {1, cp("ФЛАНЕЦ"), patternZone(2)}});
    archive.add(origin(kDecember17 + kDay), {{0, cp("ВАЛ 6"), patternZone(3)}});

    const auto zones = [](const std::vector<ZoneVersion>& versions) {
        std::vector<std::string> listed;
        for (const ZoneVersion& v : versions) {
            listed.push_back(std::to_string(v.zone) + " " + v.name);
        }
        return listed;
    };
    // An empty option sets no condition, so each call below names just the conditions it tests.
    const auto filter = [](std::optional<int> zone, std::optional<std::string> name,
                           std::optional<std::int64_t> since) {
        LogFilter made;
        made.zone = zone;
        made.nameContains = std::move(name);
        made.sinceUtc = since;
        return made;
    };
    using Listed = std::vector<std::string>;
    // Newest record first, and within one record the zones in the order they were added. The zone
    // field counts from 0 here, unlike the number in an id.
    EXPECT_EQ(zones(archive.log({})),
              (Listed{"0 " + cp("ВАЛ 6"), "0 " + cp("вал 5"), "1 " + cp("ФЛАНЕЦ")}));
    EXPECT_EQ(zones(archive.log(filter(1, {}, {}))), (Listed{"1 " + cp("ФЛАНЕЦ")}));
    // The name condition matches part of a name and ignores case, Cyrillic letters included: "Вал"
    // finds both "ВАЛ 6" and "вал 5".
    EXPECT_EQ(zones(archive.log(filter({}, cp("Вал"), {}))),
              (Listed{"0 " + cp("ВАЛ 6"), "0 " + cp("вал 5")}));
    // One second past the first record is enough to drop both of its zones.
    EXPECT_EQ(zones(archive.log(filter({}, {}, kDecember17 + 1))), (Listed{"0 " + cp("ВАЛ 6")}));
    // Conditions must all hold at once. Zone 0 exists and so does the name, but the name belongs
    // to zone 1.
    EXPECT_TRUE(archive.log(filter(0, cp("ФЛАНЕЦ"), {})).empty());
}

TEST(ProgramArchive, SearchesNamesAndProgramTextOneRowPerContentAndZone) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    const ZoneImage program = test::programZone(exampleProgram());
    archive.add(origin(kDecember17), {{3, cp("ВАЛ 5"), program}, {4, cp("вал 7"), patternZone(5)}});
    archive.add(origin(kDecember17 + kDay), {{3, cp("ВАЛ 5"), program}, {9, "COPY", program}});

    std::vector<std::uint16_t> words(2048);
    std::memcpy(words.data(), program.data(), program.size());
    const std::vector<std::string> lines = zoneProgramText(words, DecodeView::Sentences);
    // Makes sure the middle line exists and comes from a program of some length before it is used
    // as the search text.
    ASSERT_GT(lines.size(), 3U);
    const std::string aLine = lines[lines.size() / 2];

    const auto found = [&](const std::string& text) {
        // A multiset ignores the order of rows but keeps duplicates, so a content listed twice for
        // one zone would fail. The order is checked on its own at the end.
        std::multiset<std::string> rows;
        for (const ZoneVersion& v : archive.search(text)) {
            rows.insert(std::to_string(v.zone) + "@" +
                        std::to_string(v.origin.timeUtc - kDecember17));
        }
        return rows;
    };
    using Rows = std::multiset<std::string>;
    // Zone 3 holds the same program on both days and gives one row, dated by the newer day (86400
    // seconds on). Zone 4 matches by its lower-case name from the first day.
    EXPECT_EQ(found(cp("вал")), (Rows{"3@86400", "4@0"}));
    // The text of one stored program is found under both zones that hold it, 3 and 9, though their
    // names differ.
    EXPECT_EQ(found(aLine), (Rows{"3@86400", "9@86400"})) << aLine;
    EXPECT_EQ(found("NOT IN ANY PROGRAM"), Rows{});
    // An empty search lists nothing, although an empty text could be said to occur in every
    // program.
    EXPECT_EQ(found(""), Rows{});
    const std::vector<ZoneVersion> newestFirst = archive.search(cp("ВАЛ"));
    ASSERT_EQ(newestFirst.size(), 2U);
    EXPECT_GT(newestFirst[0].origin.timeUtc, newestFirst[1].origin.timeUtc);
}

TEST(ProgramArchive, SkipsAndCountsRecordsItCannotRead) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    const std::string good = archive.add(origin(kDecember17), {{0, "", patternZone(1)}});
    const fs::path month = dir.path() / "records" / "2026" / "12";
    const std::string whole = *readWholeFile(utf8FromPath(month / (good + ".txt")));
    ASSERT_TRUE(replaceFileAtomically(utf8FromPath(month / "cut-short.txt"),
                                      whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(replaceFileAtomically(utf8FromPath(month / "not-a-record.txt"), "hello\n"));
    // A name in the style of an unfinished write is neither read nor counted, so the total below
    // is two and not three.
    ASSERT_TRUE(replaceFileAtomically(utf8FromPath(month / ".half-written.txt.tmp-1-2"), "ZMU"));

    // A fresh archive object has to take everything from the folder, including the files put there
    // directly.
    ProgramArchive reader(dir.path());
    EXPECT_EQ(reader.log({}).size(), 1U);
    EXPECT_EQ(reader.unreadableRecords(), 2);
}

TEST(ProgramArchive, SeesWhatOthersAddAfterItsFirstReading) {
    zmu::testing::TempDir dir;
    ProgramArchive reader(dir.path());
    EXPECT_TRUE(reader.history(0).empty()) << "an archive not made yet is empty";
    ProgramArchive writer(dir.path());
    for (int day = 0; day < 3; ++day) {
        // Each day has its own pattern. With equal images the history would fold them and the
        // count would stay at 1.
        writer.add(origin(kDecember17 + day * kDay),
                   {{0, "", patternZone(static_cast<unsigned>(day))}});
        EXPECT_EQ(reader.history(0).size(), static_cast<std::size_t>(day + 1));
    }
    // Forty days after 17 December is 26 January 2027, so the year folder is new to the reader as
    // well.
    writer.add(origin(kDecember17 + 40 * kDay), {{0, "", patternZone(9)}});  // a new month folder
    EXPECT_EQ(reader.history(0).size(), 4U);
    // Reading everything anew must give the same four versions, not add them to those already
    // known.
    reader.forgetReading();
    EXPECT_EQ(reader.history(0).size(), 4U);
}

// Copies each file of from that to lacks, as `cp -rn from/. to/` does.
void copyMissing(const fs::path& from, const fs::path& to) {
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        // The path below from is kept below to. The iterator gives a folder before its contents,
        // so the target folder is there when its files are copied.
        const fs::path target = to / entry.path().lexically_relative(from);
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (!fs::exists(target)) {
            fs::copy_file(entry.path(), target);  // mingw's copy_file throws on skip_existing
        }
    }
}

TEST(ProgramArchive, TwoFoldersMergedByCopyingReadAsTheUnionOfBoth) {
    zmu::testing::TempDir first;
    zmu::testing::TempDir second;
    ProgramArchive a(first.path());
    ProgramArchive b(second.path());
    const ZoneImage shared = patternZone(30);
    a.add(origin(kDecember17, Direction::ReadFrom, "pc-a"),
          {{0, "", shared}, {1, "", patternZone(31)}});
    copyMissing(first.path(), second.path());  // synced once
    // From here the two folders go separate ways, with records of the same second from two PCs
    // and, on pc-b, two records in that one second. All must keep different file names, or copying
    // would drop one.
    a.add(origin(kDecember17 + kDay, Direction::ReadFrom, "pc-a"),
          {{0, "", shared}, {2, "", patternZone(32)}});
    b.add(origin(kDecember17 + kDay, Direction::ReadFrom, "pc-b"),
          {{0, "", shared}, {3, "", patternZone(33)}});
    b.add(origin(kDecember17 + kDay, Direction::WrittenTo, "pc-b"), {{1, "", patternZone(34)}});
    std::vector<std::string> expected = test::everyVersion(a);
    for (const std::string& line : test::everyVersion(b)) {
        expected.push_back(line);
    }
    std::sort(expected.begin(), expected.end());
    // unique removes only neighbours, hence the sort before it. The first folder lists 4 versions
    // and the second 5; the 2 synced ones are in both, which leaves 7.
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

    // After the first copy the second folder holds everything, and the copy back completes the
    // first.
    copyMissing(first.path(), second.path());
    copyMissing(second.path(), first.path());

    EXPECT_EQ(filesUnder(first.path()), filesUnder(second.path()));
    for (const fs::path& folder : {first.path(), second.path()}) {
        ProgramArchive merged(folder);
        std::vector<std::string> read = test::everyVersion(merged);
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, expected);
        EXPECT_EQ(read.size(), 7U);
        EXPECT_EQ(merged.unreadableRecords(), 0);
        for (const ZoneVersion& version : merged.log({})) {
            // A record is of use only if the image it names came along with it, so every listed
            // version must still give one.
            EXPECT_TRUE(merged.image(version.contentId)) << version.id;
        }
    }
}

}  // namespace
}  // namespace zmu::archive
