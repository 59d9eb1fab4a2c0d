// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog between the zone list and the cassette, and names shown as plain text.
#include "tests/app/operator_verbs.h"
#include "tests/app/window_fixture.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QtTest/QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "storage/text_file.h"

using namespace zmu;
using namespace zmu::test;

class CatalogTest : public QObject {
    Q_OBJECT

  private slots:
    void longNameStaysWholeInTheListUntilReadBack();
    void entryWithoutZeroByteReadsAsThirtyBytes();
    void markupInANameIsShownAsTyped();
};

// The list is the working copy: a zone write stores each name's first 30 bytes on the cassette
// and the list shows the name as typed until the catalog is next read.
void CatalogTest::longNameStaysWholeInTheListUntilReadBack() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    const QString typed = QStringLiteral("ЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЖЖЖ");
    window.setMemoText(joinTextLines(samplePrograms().front().lines));
    fixture.dialogs.answerInput(typed);
    window.btnKwr->click();
    waitUntilIdle(window);
    QCOMPARE(nameOf(window, 0), typed);
    QCOMPARE(readCatalogFromCassette(fixture.emulator)[0], std::string(30, '\xD9'));

    // The operator is told what the cassette keeps.
    QCOMPARE(fixture.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(fixture.dialogs.messages()[0].kind, MessageKind::Plain);
    QVERIFY(fixture.dialogs.messages()[0].text.endsWith(typed.left(30)));

    window.ReadCatalog();
    waitUntilIdle(window);
    QCOMPARE(nameOf(window, 0), typed.left(30));
}

void CatalogTest::entryWithoutZeroByteReadsAsThirtyBytes() {
    WindowFixture fixture;
    std::vector<std::uint8_t> catalog(kCatalogBytes, 0);
    std::fill(catalog.begin() + 2 * kCatalogEntryBytes, catalog.begin() + 3 * kCatalogEntryBytes,
              0xC0);  // "А" in all 32 bytes, terminators included
    fixture.emulator.writeBytes(kCatalogFirstBlock, catalog);
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    QCOMPARE(nameOf(window, 2), QString(30, QChar(0x0410)));
    QVERIFY(nameOf(window, 1).isEmpty());
    QVERIFY(nameOf(window, 3).isEmpty());
}

void CatalogTest::markupInANameIsShownAsTyped() {
    WindowFixture fixture;
    const QString markup = QStringLiteral("<b>x</b> & <img src=\"a.png\">");
    ZoneNames names;
    names[0] = markup.toStdString();  // ASCII: the same bytes in both encodings
    writeCatalogToCassette(fixture.emulator, names);
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());

    QCOMPARE(nameOf(window, 0), markup);

    // The list's hint, as the tooltip shows it.
    selectZone(window, 0);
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
