// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the whole cassette to an image file, formatting it and restoring it, as the operator does,
// with the cassette's blocks checked in the emulator.
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "storage/image_file.h"
#include "storage/text_file.h"
#include "tests/app/window_fixture.h"
#include "tests/support/bad_image_files.h"

namespace zmu::test {
namespace {

// Runs the whole-cassette save, format and restore through the window's buttons and compares the
// emulator's memory, the image file and the report text. A test prepares the emulated cassette,
// connects, queues the dialog answers, clicks and waits until the window is idle before checking
// anything. The answers must be queued before the click, in the order the command asks for them.
// Where a test checks that no command was sent, it clears the emulator's log after connecting, so
// that only the tested command's traffic counts.
const QString kImageFilter = QStringLiteral("Образ ЗМУ (*.zmu)|*.zmu");
const QString kTextFilter = QStringLiteral("Файл НЦ31 (*.TXT)|*.TXT");

// Exchanges of one zone read: the opening status request and its reply, then per block a fetch
// and eight chunk requests with their replies.
constexpr int kStatusExchanges = 2;
// One fetch, then eight requests with a reply each: 1 + 8 * 2 = 17 exchanges.
constexpr int kBlockReadExchanges = 1 + 8 * 2;
// The opening status request, the blocks, and the status request that confirms the cassette.
constexpr int kZoneReadExchanges =
    kStatusExchanges + kZoneBlocks * kBlockReadExchanges + kStatusExchanges;

// Builds the report a command leaves: its title, the numbers from 1 to zones, and a closing line.
// An empty last stands for a command that stopped early, so ("Format ZMU", 10, "") gives 11 lines,
// while a full run over 80 zones gives 82.
std::vector<std::string> progressLines(const std::string& first, int zones,
                                       const std::string& last) {
    std::vector<std::string> lines{first};
    for (int zone = 1; zone <= zones; ++zone) {
        lines.push_back(std::to_string(zone));
    }
    if (!last.empty()) {
        lines.push_back(last);
    }
    return lines;
}

// Holds its own copy of the zones and the catalog as they were when it was built, so later writes
// to the emulator do not alter it. Take it before the command under test.
struct CassetteSnapshot {
    std::vector<std::vector<std::uint8_t>> zones;
    std::vector<std::uint8_t> catalog;
    explicit CassetteSnapshot(const AdapterEmulator& adapter) : catalog(catalogBytes(adapter)) {
        for (int zone = 0; zone < kZoneCount; ++zone) {
            zones.push_back(zoneBytes(adapter, zone));
        }
    }
};

// Takes one zone as 16-bit words and tells whether the format's fixed pattern is there. The vector
// must reach the highest index used, since nothing here checks its length. Words outside the
// frames, the run of ones and the two named words are not looked at.
bool isFormattedZone(const std::vector<std::uint16_t>& words) {
    for (int frame = 0; frame < kZoneFrames; ++frame) {
        // A frame takes two words: frame 3 is words 6 and 7.
        if (words[2 * frame] != 0x8000 || words[2 * frame + 1] != 0) {
            return false;
        }
    }
    // The last word of the run is included.
    for (int word = kOnesFirstWord; word <= kOnesLastWord; ++word) {
        if (words[word] != 1) {
            return false;
        }
    }
    return words[kChecksumWord] == 0x8000 && words[kWord2001] == 0;
}

// Makes bytes comparable with slices of a file's contents. The length comes from the range, so
// zero bytes are kept and do not end the string.
std::string bytesOf(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Names the first zone, one in between and the last, in Cyrillic and in ASCII; the other entries
// stay empty. An index shifted by one or a catalog cut short would therefore show.
ZoneNames someNames() {
    ZoneNames names;
    names[0] = cp("ПРИМЕР 12357");
    names[11] = "VAL12";
    names[79] = cp("ПОСЛЕДНЯЯ ЗОНА, ИМЯ В 30 БАЙТ");
    return names;
}

}  // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data supplies.
// Every test builds its own window and emulator, so no cassette contents pass from one to the
// next.
class CassetteCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void saveFormatRestoreGivesBackEveryByte();
    void saveWithNoNamesGivesTheShortestFile();
    void saveOffersTodaysDateAsTheFileName_data();
    void saveOffersTodaysDateAsTheFileName();
    void imageDialogsPutTheTextFilterBack_data();
    void imageDialogsPutTheTextFilterBack();
    void restoreIgnoresWhatFollowsTheImage_data();
    void restoreIgnoresWhatFollowsTheImage();
    void restoreRefusesAFileThatIsNoWholeImage_data();
    void restoreRefusesAFileThatIsNoWholeImage();
    void unplugDuringSaveKeepsTheZonesReadSoFar();
    void writeErrorDuringFormatKeepsTheNamesAndTheCatalog();
    void saveThatCannotBeWrittenIsReported_data();
    void saveThatCannotBeWrittenIsReported();
    void answeringNoChangesNothing_data();
    void answeringNoChangesNothing();
};

// The three commands share one window and build on each other: the format wipes what the save put
// in the file, so a match after the restore can only come from that file.
void CassetteCommandsTest::saveFormatRestoreGivesBackEveryByte() {
    WindowFixture f;
    fillCassetteWithPattern(f.emulator, 1);
    writeCatalogToCassette(f.emulator, someNames());
    // Taken before any command runs; both the image file and the restored cassette are measured
    // against it.
    const CassetteSnapshot before(f.emulator);
    // Connecting comes after the catalog is written, because it is then that the window fills its
    // list of names.
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("2024_03_05.zmu"));

    // Save.
    f.dialogs.answerSave(image);
    w.btnALLrd->click();
    // The click returns while the job is still running, so the report and the file may only be
    // checked after this wait.
    waitUntilIdle(w);
    // The report ends by saying where the image went, as Write to File says where its text went.
    std::vector<std::string> saveLines = progressLines("Save all ZMU to File", 80, "Katalog - OK");
    saveLines.push_back("% Written to file " + localFilePath(image));
    QCOMPARE(w.memoLines(), saveLines);
    const std::optional<std::string> file = readFileBytes(image);
    QVERIFY(file);
    std::string zones;
    for (const auto& zone : before.zones) {
        zones += bytesOf(zone);
    }
    // The zones lie one after another from the start of the file, with no header: 80 zones of 4096
    // bytes make 327680.
    QVERIFY(file->substr(0, kImageZonesBytes) == zones);
    QVERIFY(file->substr(kImageCatalogOffset, kCatalogBytes) == bytesOf(before.catalog));
    // Forty zero bytes follow the catalog: 327680 + 2560 + 40 = 330280, the least a restore
    // accepts as an image.
    QCOMPARE(file->substr(kImageCatalogOffset + kCatalogBytes, 40), std::string(40, '\0'));
    // With no length given, substr takes everything to the end of the file, so this also proves
    // that nothing follows the listing.
    QCOMPARE(file->substr(kImageDataBytes), catalogListing(f.shownNames()));

    // Format.
    f.dialogs.answerYesNo(true);
    w.btnALLclea->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.questions().at(0).caption, QString());
    QCOMPARE(f.dialogs.questions().at(0).text, QStringLiteral("All data will be lost. Continue?"));
    QCOMPARE(w.memoLines(), progressLines("Format ZMU", 80, cp("% О. К.")));
    for (int zone = 0; zone < kZoneCount; ++zone) {
        QVERIFY2(isFormattedZone(zoneWords(f.emulator, zone)), qPrintable(QString::number(zone)));
    }
    QVERIFY(catalogBytes(f.emulator) == std::vector<std::uint8_t>(kCatalogBytes, 0));
    // The list on screen must be emptied along with the catalog, without connecting again.
    QCOMPARE(f.shownNames(), ZoneNames{});

    // Restore: the question, the file, then what the file holds.
    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(image);
    // The restore asks twice: before the file is chosen, and again once the file has been looked
    // at. This answers the second question.
    f.dialogs.answerYesNo(true);
    w.btnALLwr->click();
    waitUntilIdle(w);
    // Index 0 was the format's question, as the dialogs keep one list for the whole test.
    QCOMPARE(f.dialogs.questions().at(1).caption, QString());
    QCOMPARE(f.dialogs.questions().at(1).text, QStringLiteral("Replace all data? "));
    QCOMPARE(w.memoLines(), progressLines("Restoring ZMU from a file", 80, "Katalog - OK"));
    const CassetteSnapshot after(f.emulator);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        QVERIFY2(after.zones[zone] == before.zones[zone], qPrintable(QString::number(zone)));
    }
    QVERIFY(after.catalog == before.catalog);
    // The list is compared with the cassette's own catalog, so names left from before the format
    // would not pass unnoticed.
    QCOMPARE(f.shownNames(), readCatalogFromCassette(f.emulator));
    QCOMPARE(f.shownNames()[11], std::string("VAL12"));
    QVERIFY(f.dialogs.messages().empty());

    // The next zone write offers the image's name.
    QCOMPARE(w.OpenD.fileName, image);
    // Cancelling at the name box is enough here, since only the name offered in it matters.
    writeZone(f, 1, "X100\r\n", {Answer::cancelName()});
    // The preset is the image's file name without its folder and extension.
    QCOMPARE(f.dialogs.inputs().at(0).preset, QStringLiteral("2024_03_05"));
}

void CassetteCommandsTest::saveWithNoNamesGivesTheShortestFile() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("EMPTY.ZMU"));

    f.dialogs.answerSave(image);
    w.btnALLrd->click();
    waitUntilIdle(w);

    // The listing is written even when no zone has a name: 332090 - 330280 = 1810 bytes of text
    // after the image data.
    QCOMPARE(QFileInfo(image).size(), qint64{332090});
    const std::vector<std::string> lines = w.memoLines();
    // The line saying where the file went comes last, so the catalog's line is the one before it.
    QCOMPARE(lines.at(lines.size() - 2), std::string("Katalog - OK"));
    QCOMPARE(lines.back(), "% Written to file " + localFilePath(image));
}

// The rows cover one-digit months and days, which must be padded to two digits, as 2031-1-9 gives
// 2031_01_09, and a date that needs no padding.
void CassetteCommandsTest::saveOffersTodaysDateAsTheFileName_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("offered");
    QTest::newRow("5 March 2024") << QDate(2024, 3, 5) << QStringLiteral("2024_03_05.ZMU");
    QTest::newRow("31 December 1999") << QDate(1999, 12, 31) << QStringLiteral("1999_12_31.ZMU");
    QTest::newRow("9 January 2031") << QDate(2031, 1, 9) << QStringLiteral("2031_01_09.ZMU");
}

void CassetteCommandsTest::saveOffersTodaysDateAsTheFileName() {
    QFETCH(QDate, today);
    QFETCH(QString, offered);
    WindowFixture f;
    // The window takes today's date from this clock, so the result does not depend on the day the
    // test runs.
    f.appClock.date = today;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    w.setMemoText("X100\r\n");
    // Connecting sends commands of its own. Without clearing them here, the check for an empty log
    // below would fail.
    f.emulator.clearLog();

    f.dialogs.cancelSave();
    w.btnALLrd->click();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.saveCalls().at(0).state.fileName, offered);
    // Cancel leaves the offered name and nothing else changed.
    QCOMPARE(w.SaveD.fileName, offered);
    QCOMPARE(w.memoText(), std::string("X100\r\n"));
    QVERIFY(f.emulator.sentCommands().empty());
}

void CassetteCommandsTest::imageDialogsPutTheTextFilterBack_data() {
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("save, confirmed") << false << true;
    QTest::newRow("save, cancelled") << false << false;
    QTest::newRow("restore, confirmed") << true << true;
    QTest::newRow("restore, cancelled") << true << false;
}

// The image commands share their open and save dialogs with the text commands, so a filter left
// behind would hide text files from the next one. Both ways out of the dialog are tried, as the
// filter has to be put back after a cancel too.
void CassetteCommandsTest::imageDialogsPutTheTextFilterBack() {
    QFETCH(bool, restore);
    QFETCH(bool, confirm);
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("A.ZMU"));
    w.setMemoText("X100\r\n");
    f.emulator.clearLog();

    if (restore) {
        // The image data alone, with no listing after it, is enough for a restore.
        writeFileBytes(image, std::string(kImageDataBytes, '\0'));
        f.dialogs.answerYesNo(true);
        confirm ? f.dialogs.answerOpen(image) : f.dialogs.cancelOpen();
        // The second question comes only after a file was chosen; after a cancel, this answer
        // would be left over in the queue.
        if (confirm) {
            f.dialogs.answerYesNo(true);
        }
        w.btnALLwr->click();
        waitUntilIdle(w);
        QCOMPARE(f.dialogs.openCalls().at(0).state.filter, kImageFilter);
        // The next text dialog shows text files again.
        f.dialogs.cancelOpen();
        w.btnKload->click();
        waitUntilIdle(w);
        // Call 0 was the image dialog, call 1 is the text dialog opened after it.
        QCOMPARE(f.dialogs.openCalls().at(1).state.filter, kTextFilter);
    } else {
        confirm ? f.dialogs.answerSave(image) : f.dialogs.cancelSave();
        w.btnALLrd->click();
        waitUntilIdle(w);
        QCOMPARE(f.dialogs.saveCalls().at(0).state.filter, kImageFilter);
        f.dialogs.cancelSave();
        w.btnKsave->click();
        waitUntilIdle(w);
        QCOMPARE(f.dialogs.saveCalls().at(1).state.filter, kTextFilter);
    }
    // For a restore the test itself made the file, so only a cancelled save leaves none.
    QCOMPARE(QFileInfo::exists(image), restore || confirm);
    if (!confirm) {
        QVERIFY(f.emulator.sentCommands().empty());
        QCOMPARE(w.memoText(), std::string("X100\r\n"));
    }

    // The text commands find their own filter again.
    f.dialogs.cancelOpen();
    w.btnKload->click();
    waitUntilIdle(w);
    f.dialogs.cancelSave();
    w.btnKsave->click();
    waitUntilIdle(w);
    // One more round with both text dialogs, whichever of them the image command used; back() is
    // the latest call.
    QCOMPARE(f.dialogs.openCalls().back().state.filter, kTextFilter);
    QCOMPARE(f.dialogs.saveCalls().back().state.filter, kTextFilter);
}

void CassetteCommandsTest::restoreIgnoresWhatFollowsTheImage_data() {
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("a listing") << QByteArray::fromStdString(catalogListing(someNames()));
    // 1 << 20 is 1048576 bytes, about three times the image itself.
    QTest::newRow("a megabyte of 0xFF") << QByteArray(1 << 20, '\xFF');
}

void CassetteCommandsTest::restoreIgnoresWhatFollowsTheImage() {
    QFETCH(QByteArray, tail);
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2024_03_05.zmu"));
    const std::string data = patternImageData(7);
    // The tail goes straight after the image data, where a save puts its listing.
    writeFileBytes(path, data + tail.toStdString());
    f.emulator.clearLog();

    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(path);
    f.dialogs.answerYesNo(true);
    w.btnALLwr->click();
    waitUntilIdle(w);

    QVERIFY(f.dialogs.messages().empty());
    for (int zone = 0; zone < kZoneCount; ++zone) {
        // Zone n starts at n * 4096, so zone 2 is compared with bytes 8192 to 12287 of the file.
        QVERIFY2(bytesOf(zoneBytes(f.emulator, zone)) ==
                     data.substr(std::size_t{kZoneImageBytes} * zone, kZoneImageBytes),
                 qPrintable(QString::number(zone)));
    }
    QVERIFY(bytesOf(catalogBytes(f.emulator)) == data.substr(kImageCatalogOffset, kCatalogBytes));
    // The count is exact: the blocks of the 80 zones and 10 for the catalog. A block written
    // twice, or a tail taken for data, would raise it.
    QCOMPARE(f.emulator.committedBlocks().size(), std::size_t{kZoneCount * kZoneBlocks + 10});
    QCOMPARE(f.shownNames(), readCatalogFromCassette(f.emulator));
}

// Each row gives what lies at the path and the words the operator must see. The message keeps %1
// open because the path is known only once the test has its temporary folder.
void CassetteCommandsTest::restoreRefusesAFileThatIsNoWholeImage_data() {
    QTest::addColumn<QString>("kind");  // "missing", "folder" or "file"
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // %1: the file's path
    const QString notWritten = QStringLiteral(". Nothing was written to the cassette.");
    QTest::newRow("missing") << QStringLiteral("missing") << QByteArray()
                             << QStringLiteral("Cannot open file %1");
    QTest::newRow("a folder") << QStringLiteral("folder") << QByteArray()
                              << QStringLiteral("Cannot open file %1");
    // Exactly the 80 zones, which is 330280 - 327680 = 2600 bytes short: a file that ends where
    // the catalog should begin is still refused.
    QTest::newRow("zones only") << QStringLiteral("file")
                                << QByteArray::fromStdString(
                                       bytesOf(patternBytes(kImageZonesBytes, 3)))
                                << QStringLiteral(
                                       "File %1 is not a cassette image: it holds 327680 "
                                       "bytes; a cassette image holds at least 330280") +
                                       notWritten;
    // What a save that stopped keeps beside its target: zmutool reads its zones, no restore
    // takes it for a cassette.
    QTest::newRow("a partial backup")
        << QStringLiteral("file")
        << QByteArray::fromStdString(bytesOf(patternBytes(3 * kZoneImageBytes, 3)))
        << QStringLiteral(
               "File %1 is a partial backup, kept by a save that stopped: it holds "
               "zones 101 to 103 of the 80 and no catalog, not a whole cassette") +
               notWritten;
    // The words are those of zmutool and of the image-file mode, which read images the same way.
    for (const ImageFileCase& file : notImageFiles()) {
        QTest::newRow(file.name.c_str())
            << QStringLiteral("file") << QByteArray::fromStdString(file.bytes)
            << QStringLiteral("File %1 ") + QString::fromStdString(file.words) + notWritten;
    }
}

// The refusal must come before the first write, since a restore that stopped halfway would leave a
// mix of old and new zones.
void CassetteCommandsTest::restoreRefusesAFileThatIsNoWholeImage() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    WindowFixture f;
    writeCatalogToCassette(f.emulator, someNames());
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SHORT.ZMU"));
    if (kind == QStringLiteral("file")) {
        writeFileBytes(path, bytes.toStdString());
    } else if (kind == QStringLiteral("folder")) {
        // A folder under the file's name exists but cannot be read as a file. For "missing",
        // neither branch runs and the path stays empty.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("SHORT.ZMU")));
    }
    w.setMemoText("X100\r\n");
    f.emulator.clearLog();

    // Only the first question gets an answer: the file is refused before the second one is due.
    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(path);
    w.btnALLwr->click();
    waitUntilIdle(w);

    QVERIFY(f.emulator.committedBlocks().empty());
    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Error);
    QCOMPARE(f.dialogs.messages()[0].text, message.arg(path));
    QCOMPARE(w.memoText(), std::string("X100\r\n"));
    // The list still shows the names read at connecting, so the refused file has not touched it.
    QCOMPARE(f.shownNames(), someNames());
}

void CassetteCommandsTest::unplugDuringSaveKeepsTheZonesReadSoFar() {
    WindowFixture f;
    fillCassetteWithPattern(f.emulator, 2);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("PART.ZMU"));
    // Three whole zones, then 2 + 4 * 17 + 5 = 75 exchanges into the fourth. Four blocks of that
    // zone have arrived by then, yet a zone that is not complete must not be counted or kept.
    const int zonesRead = 3;

    f.dialogs.answerSave(image);
    // Unplugged while the fifth block of the fourth zone comes in.
    f.emulator.unplugAtExchange(zonesRead * kZoneReadExchanges + kStatusExchanges +
                                4 * kBlockReadExchanges + 5);
    w.btnALLrd->click();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("NO LINK with USB "));
    // The file itself is not written; the zones read are kept beside it, and the text says where.
    std::vector<std::string> lines = progressLines("Save all ZMU to File", zonesRead, "");
    lines.push_back("% 3 zones read are kept in " + localFilePath(image + ".partial"));
    QCOMPARE(w.memoLines(), lines);  // and no line says the image was written
    QVERIFY(!QFileInfo::exists(image));
    std::string expected;
    for (int zone = 0; zone < zonesRead; ++zone) {
        // The emulator's memory can still be read here after the unplugging, as this does not go
        // over the link.
        expected += bytesOf(zoneBytes(f.emulator, zone));
    }
    // Three zones of 4096 bytes make 12288, with nothing of the fourth zone and no catalog.
    QVERIFY(readFileBytes(image + ".partial") == expected);
}

void CassetteCommandsTest::writeErrorDuringFormatKeepsTheNamesAndTheCatalog() {
    WindowFixture f;
    fillCassetteWithPattern(f.emulator, 4);
    writeCatalogToCassette(f.emulator, someNames());
    const CassetteSnapshot before(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    // Counted from 0, so ten zones come before it and the report stops after the number 10.
    const int failingZone = 10;
    // The third block of the zone fails, after two have been written.
    f.emulator.failWriteAtBlock(zoneFirstBlock(failingZone) + 2);

    f.dialogs.answerYesNo(true);
    w.btnALLclea->click();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("WRITE ERROR"));
    QCOMPARE(w.memoLines(), progressLines("Format ZMU", failingZone, ""));
    for (int zone = 0; zone < failingZone; ++zone) {
        QVERIFY(isFormattedZone(zoneWords(f.emulator, zone)));
    }
    // Of the failing zone only the blocks before the failed one changed.
    const std::vector<std::uint8_t> partly = zoneBytes(f.emulator, failingZone);
    // From the third block on, the zone must still hold the pattern.
    QVERIFY(std::equal(partly.begin() + 2 * kBlockBytes, partly.end(),
                       before.zones[failingZone].begin() + 2 * kBlockBytes));
    // The first two blocks must differ, or the failure would have come earlier than intended and
    // the check above would prove little.
    QVERIFY(!std::equal(partly.begin(), partly.begin() + 2 * kBlockBytes,
                        before.zones[failingZone].begin()));
    for (int zone = failingZone + 1; zone < kZoneCount; ++zone) {
        QVERIFY(zoneBytes(f.emulator, zone) == before.zones[zone]);
    }
    // The format clears the catalog only after the zones, so a failure among them leaves the
    // catalog and the names as they were.
    QVERIFY(catalogBytes(f.emulator) == before.catalog);
    QCOMPARE(f.shownNames(), someNames());
}

void CassetteCommandsTest::saveThatCannotBeWrittenIsReported_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder missing")
        << QStringLiteral("no such folder/A.ZMU") << QStringLiteral("Cannot create file ");
    // Saving renames a new file over the old one: a device must be refused, never replaced.
    QTest::newRow("a device") << QStringLiteral("/dev/full")
                              << QStringLiteral("Cannot create file ");
}

void CassetteCommandsTest::saveThatCannotBeWrittenIsReported() {
    QFETCH(QString, target);
#ifdef Q_OS_WIN
    // The skip comes before the window is built and leaves the other row to run on Windows.
    if (target.startsWith(QStringLiteral("/dev/"))) {
        QSKIP("Windows has no device files such as /dev/full");
    }
#endif
    QFETCH(QString, message);
    QTemporaryDir dir;
    // A target with a leading slash is taken as it stands. The other is placed in the temporary
    // folder, where its subfolder does not exist.
    const QString path = target.startsWith('/') ? target : dir.filePath(target);
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    w.setMemoText("X100\r\n");
    f.emulator.clearLog();

    f.dialogs.answerSave(path);
    w.btnALLrd->click();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Error);
    QCOMPARE(f.dialogs.messages()[0].caption, w.applicationTitle());
    QCOMPARE(f.dialogs.messages()[0].text, message + path);
    const std::vector<std::string> lines = w.memoLines();
    QVERIFY(std::find(lines.begin(), lines.end(), "Katalog - OK") == lines.end());
    // A save that wrote nothing never says where it went.
    QVERIFY(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("% Written to file");
    }));
    // The target is tried before the cassette is read, so the operator does not wait through 80
    // zones to learn that the file cannot be made.
    if (message.startsWith(QStringLiteral("Cannot create"))) {
        // Nothing read from the cassette, the text area untouched.
        QVERIFY(f.emulator.sentCommands().empty());
        QCOMPARE(w.memoText(), std::string("X100\r\n"));
    }
    if (target.startsWith('/')) {
        // isFile() is false for a device, so this fails if a regular file has taken the device's
        // place.
        QVERIFY(!QFileInfo(path).isFile());
    }
}

void CassetteCommandsTest::answeringNoChangesNothing_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("restore") << true;
    QTest::newRow("format") << false;
}

// Restore and format share this test because both must stop at the first question.
void CassetteCommandsTest::answeringNoChangesNothing() {
    QFETCH(bool, restore);
    WindowFixture f;
    writeCatalogToCassette(f.emulator, someNames());
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    w.setMemoText("X100\r\n");
    f.emulator.clearLog();

    f.dialogs.answerYesNo(false);
    (restore ? w.btnALLwr : w.btnALLclea)->click();
    waitUntilIdle(w);

    // Exactly one question: after a no, the command must not go on to ask anything else.
    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    // This matters for the restore, which would ask for its file next.
    QVERIFY(f.dialogs.openCalls().empty());
    QVERIFY(f.emulator.sentCommands().empty());
    QCOMPARE(w.memoText(), std::string("X100\r\n"));
    QCOMPARE(f.shownNames(), someNames());
}

}  // namespace zmu::test

// The test class is declared in this source file, so its moc output has to be included below;
// without it the class's meta-object is undefined and the program does not link.
QTEST_MAIN(zmu::test::CassetteCommandsTest)
#include "cassette_commands_test.moc"
