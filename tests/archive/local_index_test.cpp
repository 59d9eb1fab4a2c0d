// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's local index: a program started anew reads the months it indexed instead of every
// record file, lists again only the month folders that changed, and reads what the folder holds
// whatever state the index is in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "archive/month_index.h"
#include "archive/text_index.h"
#include "storage/file_io.h"
#include "storage/utf8_path.h"
#include "tests/archive/archive_fixture.h"
#include "tests/storage/temp_dir.h"
#include "tests/support/cassette_bytes.h"

namespace zmu::archive {
namespace {

namespace fs = std::filesystem;
using test::cp;
using test::everyVersion;
using test::filesUnder;
using test::origin;
using test::patternZone;

// Checks that an archive opened with an index folder answers just as one without it. Most tests
// build TwoMonths, set its month folders back in time, open an archive once so that the index gets
// written, then alter the records or the index and open another; readWithoutIndex supplies the
// expected answer. Further tests work directly on the bytes of a month index and on text chunks,
// and the last one checks the row limits of history and search.
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kNovember30 = 1795996800;  // 2026-11-30T00:00:00Z

// Gives the folder a time an hour ago. mingw's std::filesystem cannot set a folder's time.
void setAnHourAgo(const fs::path& folder) {
#ifdef _WIN32
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and FILE_WRITE_ATTRIBUTES
    // is the access that SetFileTime needs.
    const HANDLE handle = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << folder;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // The two 32-bit halves are joined into one 64-bit number so that the subtraction borrows
    // across them.
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= 3600ULL * 10'000'000ULL;  // in 100 ns
    const FILETIME earlier{time.LowPart, time.HighPart};
    EXPECT_NE(SetFileTime(handle, nullptr, nullptr, &earlier), 0) << folder;
    CloseHandle(handle);
#else
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
#endif
}

// Gives every month folder a time an hour ago, as a folder nobody added to lately has.
void settleMonthFolders(const fs::path& archiveFolder) {
    for (const auto& entry : fs::recursive_directory_iterator(archiveFolder / "records")) {
        // Month folders lie at records/year/month, so their grandparent is named records. A year
        // folder such as records/2026 has the archive folder as its grandparent and is passed
        // over.
        if (entry.is_directory() &&
            entry.path().parent_path().parent_path().filename() == "records") {
            setAnHourAgo(entry.path());
        }
    }
}

// One record in November and two in December 2026, four zones in all, with a truncated record file
// in December that counts as one unreadable record. The index lives in a folder of its own, so
// tests can check that reading leaves the archive's files alone.
struct TwoMonths {
    zmu::testing::TempDir archiveDir;
    zmu::testing::TempDir indexDir;
    std::string decemberRecord;

    TwoMonths() {
        ProgramArchive writer(archiveDir.path());
        writer.add(origin(kNovember30),
                   {{0, cp("ВАЛ 5"), patternZone(1)}, {1, "", patternZone(2)}});
        writer.add(origin(kNovember30 + kDay, Direction::WrittenTo, "pc-b"),
                   {{0, cp("ВАЛ 5"), patternZone(3)}});
        // The id is kept because the record's file is named after it, which lets tests damage or
        // remove exactly this record.
        decemberRecord = writer.add(origin(kNovember30 + 2 * kDay), {{2, "X", patternZone(1)}});
        const fs::path december = archiveDir.path() / "records" / "2026" / "12";
        // EXPECT is used since googletest's fatal ASSERT macros return from the function and
        // cannot stand in a constructor.
        EXPECT_TRUE(
            writeNewFile(utf8FromPath(december / "cut-short.txt"), "ZMU archive record 1\n"));
    }

    // Opens a new archive on each call, so the answer follows what the folder holds at that moment
    // and nothing remembered from before.
    std::vector<std::string> readWithoutIndex() const {
        return everyVersion(ProgramArchive(archiveDir.path()));
    }
    fs::path december() const { return archiveDir.path() / "records" / "2026" / "12"; }
};

TEST(LocalIndex, AProgramStartedAnewReadsTheSameAsOneWithoutIndex) {
    TwoMonths made;
    // This has to come after the last write, because adding a file moves its folder's time back to
    // now.
    settleMonthFolders(made.archiveDir.path());
    const std::vector<std::string> archiveFiles = filesUnder(made.archiveDir.path());
    const std::vector<std::string> expected = made.readWithoutIndex();
    ASSERT_EQ(expected.size(), 4U);

    for (int start = 0; start < 2;
         ++start) {  // the first start writes the index, the second reads it
        ProgramArchive reader(made.archiveDir.path(), made.indexDir.path());
        EXPECT_EQ(everyVersion(reader), expected) << "start " << start;
        EXPECT_EQ(reader.unreadableRecords(), 1) << "start " << start;
        // Zone 0 was stored in November and again in December with another image, hence two
        // versions.
        EXPECT_EQ(reader.history(0).size(), 2U);
        EXPECT_TRUE(reader.find(made.decemberRecord + ":103"));
    }
    EXPECT_EQ(filesUnder(made.indexDir.path(), "months"),
              (std::vector<std::string>{"2026-11.index", "2026-12.index"}));
    EXPECT_EQ(filesUnder(made.archiveDir.path()), archiveFiles) << "the shared folder is only read";
}

TEST(LocalIndex, ASettledMonthIsTakenFromTheIndexWithoutReadingItsFiles) {
    TwoMonths made;
    settleMonthFolders(made.archiveDir.path());
    // Run only for its effect: this first start writes the index that the next one reads.
    ProgramArchive(made.archiveDir.path(), made.indexDir.path()).log({});
    // Changed in place, which an archive never does: the folder's time stays, so only a reading
    // of the record file itself would notice.
    const fs::path record = made.december() / (made.decemberRecord + ".txt");
    fs::permissions(record, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(writeIntoExistingFile(utf8FromPath(record), "damaged"));

    // The index still supplies all four zones, while the plain reading on the next line loses the
    // one zone of the damaged record. The difference shows that the record file was not opened
    // here.
    EXPECT_EQ(ProgramArchive(made.archiveDir.path(), made.indexDir.path()).log({}).size(), 4U);
    EXPECT_EQ(made.readWithoutIndex().size(), 3U);
}

TEST(LocalIndex, AMonthFolderThatChangedIsListedAgain) {
    TwoMonths made;
    settleMonthFolders(made.archiveDir.path());
    ProgramArchive(made.archiveDir.path(), made.indexDir.path()).log({});

    ProgramArchive other(made.archiveDir.path());  // another PC adds and a record goes
    // Three days after 30 November falls in December, a month already indexed; the add further
    // down, 40 days after, falls on 9 January 2027 and creates a month the index has not seen.
    other.add(origin(kNovember30 + 3 * kDay, Direction::ReadFrom, "pc-c"),
              {{5, "", patternZone(7)}});
    other.add(origin(kNovember30 + 40 * kDay, Direction::ReadFrom, "pc-c"),
              {{6, "", patternZone(8)}});
    fs::remove(made.december() / (made.decemberRecord + ".txt"));

    ProgramArchive reader(made.archiveDir.path(), made.indexDir.path());
    EXPECT_EQ(everyVersion(reader), made.readWithoutIndex());
    // Four zones, plus one in December and one in January, less the one of the removed record.
    EXPECT_EQ(reader.log({}).size(), 5U);
    EXPECT_FALSE(reader.find(made.decemberRecord + ":103"));

    // The same reader is asked again without being reopened, so a running archive must also notice
    // that a month has gone.
    fs::remove_all(made.archiveDir.path() / "records" / "2027");  // a whole month folder gone
    EXPECT_EQ(everyVersion(reader), made.readWithoutIndex());
    EXPECT_EQ(reader.log({}).size(), 4U);
}

TEST(LocalIndex, ADamagedIndexFileIsReadFromTheFolderAgain) {
    // Each entry maps the bytes of a sound index file to a damaged version. They cover a missing
    // end, a change that keeps the length, and a beginning followed by foreign content.
    const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damages = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut in half", [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); }},
        {"last byte gone", [](std::string bytes) { return bytes.substr(0, bytes.size() - 1); }},
        {"a byte changed",
         [](std::string bytes) {
             // Flips a single bit and leaves the size as it was, so a check of the length alone
             // would miss it.
             bytes[bytes.size() / 2] ^= 0x40;
             return bytes;
         }},
        {"another file", [](std::string) { return std::string("ZMU month index 1\nhello"); }},
    };
    for (const auto& [what, damage] : damages) {
        TwoMonths made;
        settleMonthFolders(made.archiveDir.path());
        const std::vector<std::string> expected = made.readWithoutIndex();
        ProgramArchive(made.archiveDir.path(), made.indexDir.path()).log({});
        // Every month's file is damaged, so no part of the answer can come from a sound index.
        for (const std::string& name : filesUnder(made.indexDir.path(), "months")) {
            const std::string path = utf8FromPath(made.indexDir.path() / "months" / name);
            ASSERT_TRUE(replaceFileAtomically(path, damage(*readWholeFile(path)))) << what;
        }
        ProgramArchive reader(made.archiveDir.path(), made.indexDir.path());
        EXPECT_EQ(everyVersion(reader), expected) << what;
        EXPECT_EQ(reader.unreadableRecords(), 1) << what;
    }
}

TEST(LocalIndex, AMonthIndexCutAnywhereIsRefusedAndAddsNoStrings) {
    StoredTables tables;
    MonthRecords month;
    month.settledTime = 1234567;
    month.unreadable = {"cut-short.txt"};
    StoredRecord record{"20261217T223154Z_pc_1-ab", origin(kNovember30), {}};
    // A zone holds positions in the shared string tables instead of the strings, so the tables
    // must be filled before the zones can refer to them.
    record.zones = {{tables.contents.add(std::string(64, 'a')), tables.names.add(cp("ВАЛ")), 4},
                    {tables.contents.add(std::string(64, 'b')), tables.names.add(""), 79}};
    month.records = {record};
    const std::string bytes = monthIndexBytes(month, tables);

    // Parsing fills a second, empty pair of tables, which proves that the strings travel in the
    // bytes and are not looked up in the tables used for writing.
    StoredTables read;
    const std::optional<MonthRecords> whole = parseMonthIndex(bytes, read);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->settledTime, month.settledTime);
    EXPECT_EQ(whole->unreadable, month.unreadable);
    ASSERT_EQ(whole->records.size(), 1U);
    EXPECT_EQ(whole->records[0].id, record.id);
    EXPECT_EQ(whole->records[0].origin.pc, "bench-pc");
    ASSERT_EQ(whole->records[0].zones.size(), 2U);
    EXPECT_EQ(read.contents[whole->records[0].zones[1].content], std::string(64, 'b'));
    EXPECT_EQ(read.names[whole->records[0].zones[0].name], cp("ВАЛ"));
    EXPECT_EQ(whole->records[0].zones[1].zone, 79);

    // Tries each proper prefix, from no bytes to all but the last one; the full length was parsed
    // above.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        StoredTables untouched;
        EXPECT_FALSE(parseMonthIndex(bytes.substr(0, length), untouched)) << length;
        // A refused index must leave the tables untouched, or they would gather strings that no
        // record refers to.
        EXPECT_EQ(untouched.contents.size() + untouched.names.size(), 0U) << length;
    }
}

TEST(LocalIndex, SearchFindsTheSameWithTheTextsItKept) {
    TwoMonths made;
    const ZoneImage program = test::programZone({"%0", "N1 G77 X123 Z-4567 F89", "N2 M30"});
    ProgramArchive(made.archiveDir.path())
        .add(origin(kNovember30 + 3 * kDay), {{9, cp("ФЛАНЕЦ"), program}});
    // Reduces the rows to their ids, in order, which is enough to tell whether two searches found
    // the same zones.
    const auto rows = [](const std::vector<ZoneVersion>& found) {
        std::vector<std::string> listed;
        for (const ZoneVersion& version : found) {
            listed.push_back(version.id);
        }
        return listed;
    };
    const std::vector<std::string> expected =
        rows(ProgramArchive(made.archiveDir.path()).search("x123 z-4567"));
    ASSERT_EQ(expected.size(), 1U);

    EXPECT_EQ(
        rows(ProgramArchive(made.archiveDir.path(), made.indexDir.path()).search("x123 z-4567")),
        expected);
    ASSERT_FALSE(filesUnder(made.indexDir.path(), "texts").empty()) << "the texts are kept";
    // The next start takes the text from the index: the zone image itself is no longer needed.
    const std::string contentId = ProgramArchive(made.archiveDir.path()).history(9).at(0).contentId;
    // A content is stored under a subfolder named after the first two characters of its id. With
    // the image gone, a match can come only from the kept text.
    fs::remove(made.archiveDir.path() / "zones" / contentId.substr(0, 2) / (contentId + ".zone"));
    EXPECT_EQ(
        rows(ProgramArchive(made.archiveDir.path(), made.indexDir.path()).search("X123 Z-4567")),
        expected);
    // The counter-check: without the index the same search finds nothing, so the match above did
    // not come from the archive folder.
    EXPECT_TRUE(ProgramArchive(made.archiveDir.path()).search("X123 Z-4567").empty());
}

TEST(LocalIndex, ManySmallTextChunksAreMergedAndADamagedOneIsDropped) {
    zmu::testing::TempDir dir;
    // Makes a 32-byte key that differs in its last byte. For chunk 0 that byte is zero, so keys
    // are binary and must be handled by length.
    const auto digest = [](int chunk) { return std::string(31, 'c') + static_cast<char>(chunk); };
    for (int chunk = 0; chunk < 12; ++chunk) {
        ASSERT_TRUE(writeTextChunk(dir.path(), "chunk-" + std::to_string(chunk),
                                   {{digest(chunk), "TEXT " + std::to_string(chunk)}}));
    }
    const std::string damaged = utf8FromPath(dir.path() / "chunk-3.texts");
    // Thirty bytes are fewer than a single 32-byte key, so nothing whole is left in this chunk.
    ASSERT_TRUE(replaceFileAtomically(damaged, readWholeFile(damaged)->substr(0, 30)));

    std::map<std::string, std::string> found;
    const auto collect = [&found](std::string_view id, std::string_view text) {
        // Copies both views into strings, so the map does not depend on how long the bytes behind
        // them live.
        found.emplace(id, text);
    };
    TextBytes bytes;
    readTextIndex(dir.path(), "merged", bytes, collect);
    EXPECT_EQ(found.size(), 11U);
    EXPECT_EQ(found.count(digest(3)), 0U);
    EXPECT_EQ(found[digest(11)], "TEXT 11");
    // The eleven sound chunks and the damaged one are all gone from the folder; their texts now
    // sit in one file.
    EXPECT_EQ(filesUnder(dir.path()), std::vector<std::string>{"merged.texts"});

    // The second reading finds just the merged chunk and must still give all eleven texts.
    found.clear();
    readTextIndex(dir.path(), "again", bytes, collect);
    EXPECT_EQ(found.size(), 11U);
}

// A chunk of a megabyte and more is mapped rather than read; a damaged one is let go and removed.
TEST(LocalIndex, ALargeTextChunkIsReadWholeAndADamagedOneRemoved) {
    zmu::testing::TempDir dir;
    std::vector<std::pair<std::string, std::string>> texts;
    // 1000 texts of 1200 bytes with 32-byte digests come to 1232000 bytes, above the 1048576
    // checked below. Copying the loop number into the digest makes each one different.
    for (int text = 0; text < 1000; ++text) {
        std::string digest(32, '\0');
        std::memcpy(digest.data(), &text, sizeof text);
        texts.emplace_back(digest, std::string(1200, static_cast<char>('A' + text % 26)));
    }
    ASSERT_TRUE(writeTextChunk(dir.path(), "large", texts));
    ASSERT_GT(fs::file_size(dir.path() / "large.texts"), 1U << 20);

    std::vector<std::pair<std::string, std::string>> found;
    {
        // The block ends the life of bytes, and with it the mapping, before the file is replaced
        // below; Windows refuses to replace a file that is still mapped.
        TextBytes bytes;
        readTextIndex(dir.path(), "merged", bytes,
                      [&found](std::string_view digest, std::string_view text) {
                          found.emplace_back(digest, text);
                      });
        EXPECT_EQ(bytes.mapped.size(), 1U);
    }
    // Compares order as well as content, so texts must arrive in the order they were written.
    EXPECT_EQ(found, texts);

    const std::string path = utf8FromPath(dir.path() / "large.texts");
    std::string damaged = *readWholeFile(path);
    damaged[damaged.size() / 2] ^= 1;
    ASSERT_TRUE(replaceFileAtomically(path, damaged));
    TextBytes bytes;
    int count = 0;
    readTextIndex(dir.path(), "merged", bytes,
                  [&count](std::string_view, std::string_view) { ++count; });
    // One flipped bit in the middle rejects the whole chunk: not even the texts ahead of it are
    // handed out.
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(bytes.mapped.empty());
    EXPECT_TRUE(filesUnder(dir.path()).empty()) << "its texts are decoded again instead";
}

TEST(LocalIndex, HistoryAndSearchGiveTheNewestRowsAskedFor) {
    zmu::testing::TempDir dir;
    ProgramArchive archive(dir.path());
    const ZoneImage a = patternZone(1);
    archive.add(origin(kNovember30), {{3, cp("ВАЛ"), a}});
    archive.add(origin(kNovember30 + kDay), {{3, cp("КОРПУС"), patternZone(2)}});
    archive.add(origin(kNovember30 + 2 * kDay), {{3, cp("ВАЛ"), a}});
    archive.add(origin(kNovember30 + 3 * kDay), {{3, cp("ВАЛ"), a}});

    // Four records give three rows, because neighbouring records with the same content form one
    // run: the two newest are joined, while the oldest stays apart since another content lies
    // between.
    const std::vector<ZoneVersion> all = archive.history(3);
    ASSERT_EQ(all.size(), 3U);
    // The limit counts finished rows, not records, so one row still carries both records of its
    // run.
    const std::vector<ZoneVersion> newest = archive.history(3, 1);
    ASSERT_EQ(newest.size(), 1U);
    EXPECT_EQ(newest[0].id, all[0].id);
    EXPECT_EQ(newest[0].repeats, 2) << "the run's count is whole";
    EXPECT_EQ(archive.history(3, 3).size(), 3U);
    // A limit of 0 means no rows, not an unlimited number.
    EXPECT_TRUE(archive.history(3, 0).empty());

    // Three records hold this name, but with one content at one zone they make a single row; the
    // lower-case query also shows that case is ignored for Cyrillic.
    ASSERT_EQ(archive.search(cp("вал")).size(), 1U) << "one content at one zone";
    ASSERT_EQ(archive.search(cp("О")).size(), 1U);
    EXPECT_TRUE(archive.search(cp("ВАЛ"), 0).empty());
    const std::vector<ZoneVersion> found = archive.search(cp("ВАЛ"), 1);
    ASSERT_EQ(found.size(), 1U);
    // The row found stands for the newest of those records, the same one that heads the history.
    EXPECT_EQ(found[0].id, all[0].id);
}

}  // namespace
}  // namespace zmu::archive
