// Saving the whole cassette to an image file, formatting it and restoring it, as the operator does,
// with the cassette's blocks checked in the emulator.
#include "tests/app/command_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "storage/image_file.h"
#include "storage/text_file.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

const QString kImageFilter = QStringLiteral("Образ ЗМУ (*.zmu)|*.zmu");
const QString kTextFilter = QStringLiteral("Файл НЦ31 (*.TXT)|*.TXT");

// Exchanges of one zone read: the opening status request and its reply, then per block a fetch
// and eight chunk requests with their replies.
constexpr int kStatusExchanges = 2;
constexpr int kBlockReadExchanges = 1 + 8 * 2;
// The opening status request, the blocks, and the status request that confirms the cassette.
constexpr int kZoneReadExchanges =
    kStatusExchanges + kZoneBlocks * kBlockReadExchanges + kStatusExchanges;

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

struct CassetteSnapshot {
    std::vector<std::vector<std::uint8_t>> zones;
    std::vector<std::uint8_t> catalog;
    explicit CassetteSnapshot(const AdapterEmulator& adapter) : catalog(catalogBytes(adapter)) {
        for (int zone = 0; zone < kZoneCount; ++zone) {
            zones.push_back(zoneBytes(adapter, zone));
        }
    }
};

bool isFormattedZone(const std::vector<std::uint16_t>& words) {
    for (int frame = 0; frame < kZoneFrames; ++frame) {
        if (words[2 * frame] != 0x8000 || words[2 * frame + 1] != 0) {
            return false;
        }
    }
    for (int word = kOnesFirstWord; word <= kOnesLastWord; ++word) {
        if (words[word] != 1) {
            return false;
        }
    }
    return words[kChecksumWord] == 0x8000 && words[kWord2001] == 0;
}

std::string bytesOf(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

ZoneNames someNames() {
    ZoneNames names;
    names[0] = cp("ПРИМЕР 12357");
    names[11] = "VAL12";
    names[79] = cp("ПОСЛЕДНЯЯ ЗОНА, ИМЯ В 30 БАЙТ");
    return names;
}

}  // namespace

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

void CassetteCommandsTest::saveFormatRestoreGivesBackEveryByte() {
    WindowFixture f;
    fillCassetteWithPattern(f.emulator, 1);
    writeCatalogToCassette(f.emulator, someNames());
    const CassetteSnapshot before(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("2024_03_05.zmu"));

    // Save.
    f.dialogs.answerSave(image);
    w.btnALLrd->click();
    QCOMPARE(w.memoLines(), progressLines("Save all ZMU to File", 80, "Katalog - OK"));
    const std::optional<std::string> file = readFileBytes(image);
    QVERIFY(file);
    std::string zones;
    for (const auto& zone : before.zones) {
        zones += bytesOf(zone);
    }
    QVERIFY(file->substr(0, kImageZonesBytes) == zones);
    QVERIFY(file->substr(kImageCatalogOffset, kCatalogBytes) == bytesOf(before.catalog));
    QCOMPARE(file->substr(kImageCatalogOffset + kCatalogBytes, 40), std::string(40, '\0'));
    QCOMPARE(file->substr(kImageDataBytes), catalogListing(w.zoneNames()));

    // Format.
    f.dialogs.answerYesNo(true);
    w.btnALLclea->click();
    QCOMPARE(f.dialogs.questions().at(0).caption, QString());
    QCOMPARE(f.dialogs.questions().at(0).text, QStringLiteral("All data will be lost. Continue?"));
    QCOMPARE(w.memoLines(), progressLines("Format ZMU", 80, cp("% О. К.")));
    for (int zone = 0; zone < kZoneCount; ++zone) {
        QVERIFY2(isFormattedZone(zoneWords(f.emulator, zone)), qPrintable(QString::number(zone)));
    }
    QVERIFY(catalogBytes(f.emulator) == std::vector<std::uint8_t>(kCatalogBytes, 0));
    QCOMPARE(w.zoneNames(), ZoneNames{});

    // Restore: the question, the file, then what the file holds.
    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(image);
    f.dialogs.answerYesNo(true);
    w.btnALLwr->click();
    QCOMPARE(f.dialogs.questions().at(1).caption, QString());
    QCOMPARE(f.dialogs.questions().at(1).text, QStringLiteral("Replace all data? "));
    QCOMPARE(w.memoLines(), progressLines("Restoring ZMU from a file", 80, "Katalog - OK"));
    const CassetteSnapshot after(f.emulator);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        QVERIFY2(after.zones[zone] == before.zones[zone], qPrintable(QString::number(zone)));
    }
    QVERIFY(after.catalog == before.catalog);
    QCOMPARE(w.zoneNames(), readCatalogFromCassette(f.emulator));
    QCOMPARE(w.zoneNames()[11], std::string("VAL12"));
    QVERIFY(f.dialogs.messages().empty());

    // The next zone write offers the image's name.
    QCOMPARE(w.OpenD.fileName, image);
    clickRow(w, 2);
    w.setMemoText("X100\r\n");
    f.dialogs.cancelInput();
    w.btnKwr->click();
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

    QCOMPARE(QFileInfo(image).size(), qint64{332090});
    QCOMPARE(w.memoLines().back(), std::string("Katalog - OK"));
}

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
    f.appClock.date = today;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    w.setMemoText("X100\r\n");
    f.emulator.clearLog();

    f.dialogs.cancelSave();
    w.btnALLrd->click();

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
        writeFileBytes(image, std::string(kImageDataBytes, '\0'));
        f.dialogs.answerYesNo(true);
        confirm ? f.dialogs.answerOpen(image) : f.dialogs.cancelOpen();
        if (confirm) {
            f.dialogs.answerYesNo(true);
        }
        w.btnALLwr->click();
        QCOMPARE(f.dialogs.openCalls().at(0).state.filter, kImageFilter);
        QCOMPARE(w.OpenD.filter, kTextFilter);
    } else {
        confirm ? f.dialogs.answerSave(image) : f.dialogs.cancelSave();
        w.btnALLrd->click();
        QCOMPARE(f.dialogs.saveCalls().at(0).state.filter, kImageFilter);
        QCOMPARE(w.SaveD.filter, kTextFilter);
    }
    QCOMPARE(QFileInfo::exists(image), restore || confirm);
    if (!confirm) {
        QVERIFY(f.emulator.sentCommands().empty());
        QCOMPARE(w.memoText(), std::string("X100\r\n"));
    }

    // The text commands find their own filter again.
    f.dialogs.cancelOpen();
    w.btnKload->click();
    f.dialogs.cancelSave();
    w.btnKsave->click();
    QCOMPARE(f.dialogs.openCalls().back().state.filter, kTextFilter);
    QCOMPARE(f.dialogs.saveCalls().back().state.filter, kTextFilter);
}

void CassetteCommandsTest::restoreIgnoresWhatFollowsTheImage_data() {
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("a listing") << QByteArray::fromStdString(catalogListing(someNames()));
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
    const std::string data = bytesOf(patternBytes(kImageDataBytes, 7));
    writeFileBytes(path, data + tail.toStdString());
    f.emulator.clearLog();

    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(path);
    f.dialogs.answerYesNo(true);
    w.btnALLwr->click();

    QVERIFY(f.dialogs.messages().empty());
    for (int zone = 0; zone < kZoneCount; ++zone) {
        QVERIFY2(bytesOf(zoneBytes(f.emulator, zone)) ==
                     data.substr(std::size_t{kZoneImageBytes} * zone, kZoneImageBytes),
                 qPrintable(QString::number(zone)));
    }
    QVERIFY(bytesOf(catalogBytes(f.emulator)) == data.substr(kImageCatalogOffset, kCatalogBytes));
    QCOMPARE(f.emulator.committedBlocks().size(), std::size_t{kZoneCount * kZoneBlocks + 10});
    QCOMPARE(w.zoneNames(), readCatalogFromCassette(f.emulator));
}

void CassetteCommandsTest::restoreRefusesAFileThatIsNoWholeImage_data() {
    QTest::addColumn<int>("size");  // -1: no such file, -2: a folder of that name
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("missing") << -1 << QStringLiteral("Cannot open file ");
    QTest::newRow("a folder") << -2 << QStringLiteral("Cannot open file ");
    QTest::newRow("empty") << 0 << QString();
    QTest::newRow("zones only") << static_cast<int>(kImageZonesBytes) << QString();
    QTest::newRow("one byte short") << static_cast<int>(kImageDataBytes - 1) << QString();
}

void CassetteCommandsTest::restoreRefusesAFileThatIsNoWholeImage() {
    QFETCH(int, size);
    QFETCH(QString, messageStart);
    WindowFixture f;
    writeCatalogToCassette(f.emulator, someNames());
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SHORT.ZMU"));
    if (size >= 0) {
        writeFileBytes(path, bytesOf(patternBytes(static_cast<std::size_t>(size), 3)));
    } else if (size == -2) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("SHORT.ZMU")));
    }
    w.setMemoText("X100\r\n");
    f.emulator.clearLog();

    f.dialogs.answerYesNo(true);
    f.dialogs.answerOpen(path);
    w.btnALLwr->click();

    QVERIFY(f.emulator.committedBlocks().empty());
    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    const auto& message = f.dialogs.messages()[0];
    QCOMPARE(message.kind, MessageKind::Error);
    if (!messageStart.isEmpty()) {
        QCOMPARE(message.text, messageStart + path);
    } else {
        // Which file, and how much of an image it holds.
        QVERIFY2(message.text.contains(path), qPrintable(message.text));
        QVERIFY2(message.text.contains(QString::number(size) + QStringLiteral(" bytes")),
                 qPrintable(message.text));
    }
    QCOMPARE(w.memoText(), std::string("X100\r\n"));
    QCOMPARE(w.zoneNames(), someNames());
}

void CassetteCommandsTest::unplugDuringSaveKeepsTheZonesReadSoFar() {
    WindowFixture f;
    fillCassetteWithPattern(f.emulator, 2);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("PART.ZMU"));
    const int zonesRead = 3;

    f.dialogs.answerSave(image);
    // Unplugged while the fifth block of the fourth zone comes in.
    f.emulator.unplugAtExchange(zonesRead * kZoneReadExchanges + kStatusExchanges +
                                4 * kBlockReadExchanges + 5);
    w.btnALLrd->click();

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("NO LINK with USB "));
    // The file itself is not written; the zones read are kept beside it, and the text says where.
    std::vector<std::string> lines = progressLines("Save all ZMU to File", zonesRead, "");
    lines.push_back("% 3 zones read are kept in " + localFilePath(image + ".partial"));
    QCOMPARE(w.memoLines(), lines);
    QVERIFY(!QFileInfo::exists(image));
    std::string expected;
    for (int zone = 0; zone < zonesRead; ++zone) {
        expected += bytesOf(zoneBytes(f.emulator, zone));
    }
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
    const int failingZone = 10;
    f.emulator.failWriteAtBlock(zoneFirstBlock(failingZone) + 2);

    f.dialogs.answerYesNo(true);
    w.btnALLclea->click();

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("WRITE ERROR"));
    QCOMPARE(w.memoLines(), progressLines("Format ZMU", failingZone, ""));
    for (int zone = 0; zone < failingZone; ++zone) {
        QVERIFY(isFormattedZone(zoneWords(f.emulator, zone)));
    }
    // Of the failing zone only the blocks before the failed one changed.
    const std::vector<std::uint8_t> partly = zoneBytes(f.emulator, failingZone);
    QVERIFY(std::equal(partly.begin() + 2 * kBlockBytes, partly.end(),
                       before.zones[failingZone].begin() + 2 * kBlockBytes));
    QVERIFY(!std::equal(partly.begin(), partly.begin() + 2 * kBlockBytes,
                        before.zones[failingZone].begin()));
    for (int zone = failingZone + 1; zone < kZoneCount; ++zone) {
        QVERIFY(zoneBytes(f.emulator, zone) == before.zones[zone]);
    }
    QVERIFY(catalogBytes(f.emulator) == before.catalog);
    QCOMPARE(w.zoneNames(), someNames());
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
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = target.startsWith('/') ? target : dir.filePath(target);
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    w.setMemoText("X100\r\n");
    f.emulator.clearLog();

    f.dialogs.answerSave(path);
    w.btnALLrd->click();

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Error);
    QCOMPARE(f.dialogs.messages()[0].caption, w.applicationTitle());
    QCOMPARE(f.dialogs.messages()[0].text, message + path);
    const std::vector<std::string> lines = w.memoLines();
    QVERIFY(std::find(lines.begin(), lines.end(), "Katalog - OK") == lines.end());
    if (message.startsWith(QStringLiteral("Cannot create"))) {
        // Nothing read from the cassette, the text area untouched.
        QVERIFY(f.emulator.sentCommands().empty());
        QCOMPARE(w.memoText(), std::string("X100\r\n"));
    }
    if (target.startsWith('/')) {
        QVERIFY(!QFileInfo(path).isFile());
    }
}

void CassetteCommandsTest::answeringNoChangesNothing_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("restore") << true;
    QTest::newRow("format") << false;
}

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

    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    QVERIFY(f.dialogs.openCalls().empty());
    QVERIFY(f.emulator.sentCommands().empty());
    QCOMPARE(w.memoText(), std::string("X100\r\n"));
    QCOMPARE(w.zoneNames(), someNames());
}

}  // namespace zmu::test

QTEST_MAIN(zmu::test::CassetteCommandsTest)
#include "cassette_commands_test.moc"
