// The catalog between the zone list and the cassette, and names shown as plain text.
#include "tests/app/window_fixture.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QtTest/QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/demo_cassette.h"
#include "storage/memory_map.h"

using namespace zmu;
using namespace zmu::test;

namespace {

// The 32 bytes of a zone's catalog entry on the cassette.
std::vector<std::uint8_t> entryOnCassette(const AdapterEmulator& emulator, int zone) {
    const std::vector<std::uint8_t> catalog =
        emulator.readBytes(kCatalogFirstBlock, kCatalogBlocks);
    return {catalog.begin() + zone * kCatalogEntryBytes,
            catalog.begin() + (zone + 1) * kCatalogEntryBytes};
}

std::vector<std::uint8_t> entryFor(const std::string& storedName) {
    std::vector<std::uint8_t> entry(kCatalogEntryBytes, 0);
    std::copy(storedName.begin(), storedName.end(), entry.begin());
    return entry;
}

// Every zone named, so that a write or read that shifts or drops entries shows.
ZoneNames distinctNames() {
    ZoneNames names;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        names[zone] = "PROG " + std::to_string(zone);
    }
    return names;
}

}  // namespace

class CatalogTest : public QObject {
    Q_OBJECT

  private slots:
    void namesRoundTripThroughTheCassette_data();
    void namesRoundTripThroughTheCassette();
    void entryWithoutZeroByteReadsAsThirtyBytes();
    void failedWriteLeavesTheListAndReportsTheLink();
    void failedReadKeepsTheNames();
    void writeOverwritesTheWholeWorkingArea();
    void markupInANameIsShownAsTyped();
};

void CatalogTest::namesRoundTripThroughTheCassette_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<int>("zone");
    const QString thirty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    QTest::newRow("short") << QStringLiteral("VAL12") << QStringLiteral("VAL12") << 0;
    QTest::newRow("Cyrillic, one byte a letter")
        << QStringLiteral("ВАЛ ЗУБЧАТЫЙ №7 ёЁ") << QStringLiteral("ВАЛ ЗУБЧАТЫЙ №7 ёЁ") << 41;
    QTest::newRow("exactly 30 bytes") << thirty << thirty << 79;
    QTest::newRow("31 bytes keeps 30") << thirty + QStringLiteral("4") << thirty << 8;
    QTest::newRow("long Cyrillic keeps 30 letters")
        << QStringLiteral("ЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЖЖЖ")
        << QStringLiteral("ЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩ") << 9;
    QTest::newRow("empty") << QString() << QString() << 3;
}

void CatalogTest::namesRoundTripThroughTheCassette() {
    QFETCH(QString, name);
    QFETCH(QString, readBack);
    QFETCH(int, zone);
    WindowFixture fixture;
    writeCatalogToCassette(fixture.emulator, distinctNames());
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());

    ZoneNames names = window.zoneNames();
    names[zone] = cp(name.toUtf8().constData());
    window.setZoneNames(names);
    window.WriteCatalog();
    QVERIFY(fixture.dialogs.messages().empty());

    // On the cassette: the name's first 30 bytes, zero-filled to 32.
    const std::string stored = cp(readBack.toUtf8().constData());
    QCOMPARE(stored.size(), static_cast<std::size_t>(readBack.size()));
    QVERIFY(entryOnCassette(fixture.emulator, zone) == entryFor(stored));
    // The list keeps the name whole until the catalog is read back.
    QCOMPARE(window.TAB->item(zone + 1, 1)->text(), name);

    window.ReadCatalog();
    QCOMPARE(window.TAB->item(zone + 1, 1)->text(), readBack);
    // The other rows came back as they were.
    ZoneNames expected = names;
    expected[zone] = stored;
    QVERIFY(window.zoneNames() == expected);
}

void CatalogTest::entryWithoutZeroByteReadsAsThirtyBytes() {
    WindowFixture fixture;
    std::vector<std::uint8_t> catalog(kCatalogBytes, 0);
    std::fill(catalog.begin() + 2 * kCatalogEntryBytes, catalog.begin() + 3 * kCatalogEntryBytes,
              0xC0);  // "А" in all 32 bytes, terminators included
    fixture.emulator.writeBytes(kCatalogFirstBlock, catalog);
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    QCOMPARE(window.TAB->item(3, 1)->text(), QString(30, QChar(0x0410)));
    QVERIFY(window.TAB->item(2, 1)->text().isEmpty());
    QVERIFY(window.TAB->item(4, 1)->text().isEmpty());
}

void CatalogTest::failedWriteLeavesTheListAndReportsTheLink() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    ZoneNames names;
    names[6] = cp("ФРЕЗА");
    window.setZoneNames(names);

    fixture.emulator.failWriteAtBlock(kCatalogFirstBlock + 1);
    window.WriteCatalog();
    QCOMPARE(fixture.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(fixture.dialogs.messages().front().text, QStringLiteral("WRITE ERROR"));
    QVERIFY(window.zoneNames() == names);
    QVERIFY(window.usb.hasDevice());

    fixture.emulator.unplug();
    window.WriteCatalog();
    QCOMPARE(fixture.dialogs.messages().size(), std::size_t{2});
    QCOMPARE(fixture.dialogs.messages().back().text, QStringLiteral("NO LINK with USB "));
    QVERIFY(!window.usb.hasDevice());
    QVERIFY(window.zoneNames() == names);
}

void CatalogTest::failedReadKeepsTheNames() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    ZoneNames names;
    names[0] = "MINE";
    window.setZoneNames(names);
    writeCatalogToCassette(fixture.emulator, ZoneNames{});

    fixture.emulator.removeCassette();
    window.ReadCatalog();
    QCOMPARE(fixture.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(fixture.dialogs.messages().front().text, QStringLiteral(" NO ZMU "));
    QVERIFY(window.zoneNames() == names);
}

void CatalogTest::writeOverwritesTheWholeWorkingArea() {
    WindowFixture fixture;
    loadDemoCassette(fixture.emulator);
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    window.btnKrd->click();  // a zone image now fills the transfer buffer
    QVERIFY(fixture.dialogs.messages().empty());

    ZoneNames names;
    names[1] = "B";
    window.setZoneNames(names);
    window.WriteCatalog();
    std::vector<std::uint8_t> expected(kCatalogBytes, 0);
    expected[kCatalogEntryBytes] = 'B';
    QVERIFY(fixture.emulator.readBytes(kCatalogFirstBlock, kCatalogBlocks) == expected);
    // The working area's 40 bytes after the catalog are zero too.
    const std::uint8_t* area = window.buffers.transferBytes();
    QVERIFY(std::all_of(area + kCatalogBytes, area + kCatalogAreaBytes,
                        [](std::uint8_t b) { return b == 0; }));
}

void CatalogTest::markupInANameIsShownAsTyped() {
    WindowFixture fixture;
    const QString markup = QStringLiteral("<b>x</b> & <img src=\"a.png\">");
    ZoneNames names;
    names[0] = markup.toStdString();  // ASCII: the same bytes in both encodings
    writeCatalogToCassette(fixture.emulator, names);
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());

    QTableWidgetItem* cell = window.TAB->item(1, 1);
    QCOMPARE(cell->text(), markup);
    QCOMPARE(cell->data(Qt::DisplayRole).toString(), markup);

    // The list's hint, as the tooltip shows it.
    window.TAB->setCurrentCell(1, 0);
    window.TABClick();
    const QString tooltip = window.TAB->toolTip();
    QVERIFY(!tooltip.isEmpty());
    QTextDocument shownTip;
    if (Qt::mightBeRichText(tooltip)) {
        shownTip.setHtml(tooltip);
    } else {
        shownTip.setPlainText(tooltip);
    }
    QCOMPARE(shownTip.toPlainText(), markup);
}

QTEST_MAIN(CatalogTest)
#include "catalog_test.moc"
