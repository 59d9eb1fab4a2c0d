// SPDX-License-Identifier: GPL-3.0-or-later
// The window's bold face as the platform resolves it: the family asked for is the one drawn, bold,
// narrow enough for the zone column's heading, and with every Cyrillic letter of the code page;
// and the fixed-pitch face of the compare views.
// The Windows build runs it on the fonts it ships, found beside the test as the installed program
// finds them beside itself.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QtTest/QTest>

#include "app/captions.h"
#include "app/program_diff_view.h"
#include "app/window_style.h"

using namespace zmu;

class WindowFontsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { registerWindowFonts(); }

    void boldFaceIsTheCondensedFamilyAskedFor() {
        const QFontInfo drawn(tahomaBold(13));
        QCOMPARE(drawn.family(), QStringLiteral("DejaVu Sans Condensed"));
        QVERIFY(drawn.bold());
        QCOMPARE(drawn.pixelSize(), 13);
    }

    void zoneHeadingFitsItsColumn() {
        const QFontMetrics metrics(tahomaBold(12));
        const int width = metrics.horizontalAdvance(QStringLiteral("ЗАПИСЬ"));
        QVERIFY2(width < kZoneColumnWidth, qPrintable(QStringLiteral("%1 px").arg(width)));
    }

    void everyCyrillicLetterIsInTheFace() {
        const QFontMetrics metrics(tahomaBold(13));
        // А..я, Ё ё and the other letters of Windows-1251.
        QString letters;
        for (char16_t c = u'А'; c <= u'я'; ++c) {
            letters += QChar(c);
        }
        letters += QStringLiteral("ЁёЂђЃѓЉљЊњЌќЋћЏџЎўІіҐґЄєЈјЅѕЇї");
        for (const QChar letter : letters) {
            QVERIFY2(metrics.inFont(letter), qPrintable(QString(letter)));
        }
    }

    // Without it the compare views fall back to a proportional (under wine a serif) face, and the
    // columns of two programs no longer line up.
    void compareViewsDrawInTheFixedPitchFace() {
        const ProgramDiffView view(ProgramDiffCaptions{}, {"N1 G1 X1"}, {"N1 G1 X2"}, nullptr);
        for (const QPlainTextEdit* text : {view.firstText, view.secondText, view.unifiedText}) {
            const QFontInfo drawn(text->font());
            QCOMPARE(drawn.family(), QStringLiteral("DejaVu Sans Mono"));
            QVERIFY(drawn.fixedPitch());
            const QFontMetrics metrics(text->font());
            QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiiii")),
                     metrics.horizontalAdvance(QStringLiteral("ЖЖЖЖЖ")));
            QVERIFY(metrics.inFont(QChar(u'Ё')));
        }
    }
};

QTEST_MAIN(WindowFontsTest)
#include "window_fonts_test.moc"
