// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of program text: which stretches of a line get which kind's format, for a sample of
// every construct and of the lines the commands append, and that every colour reads on cream.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest/QTest>
#include <cmath>

#include "app/command_text.h"
#include "app/program_editor.h"
#include "app/program_highlighter.h"
#include "app/window_style.h"
#include "codec/help_text.h"
#include "session/report_lines.h"

using namespace zmu;

namespace {

// One character a kind; where the text keeps its plain look, "." (a space stays a space).
QChar kindMark(TextKind kind) {
    // There is no default case, so a value outside the listed kinds falls through to the question
    // mark below. shownKinds uses the same mark for a format it can't match, and neither can agree
    // with an expected string, because none contains a question mark.
    switch (kind) {
        case TextKind::FrameNumber:
            return u'N';
        case TextKind::Address:
            return u'A';
        case TextKind::Flag:
            return u'F';
        case TextKind::Continuation:
            return u'*';
        case TextKind::Number:
            return u'9';
        case TextKind::Comment:
            return u'(';
        case TextKind::HeaderOrEnd:
            return u'H';
        case TextKind::ReportFailure:
            return u'E';
        case TextKind::ReportSuccess:
            return u'K';
        case TextKind::ReportProgress:
            return u'P';
    }
    return u'?';
}

// What the highlighter made of each character of the block, as kind marks.
QString shownKinds(const QTextBlock& block) {
    const QString text = block.text();
    // One mark for each character keeps the marks aligned with the text, so a format range's start
    // and length index both alike.
    QString marks(text.size(), u'.');
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u' ') {
            marks[i] = u' ';
        }
    }
    // The highlighter's colours are read from the block's layout, where a syntax highlighter puts
    // them, not from the character formats of the document itself.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        QChar mark = u'?';  // a format that is no kind's
        // The search doesn't stop at the first match, so if two kinds had equal formats the later
        // one would be shown. The expected strings therefore also need the kinds they use to look
        // different.
        for (int kind = 0; kind < kTextKindCount; ++kind) {
            if (range.format == textKindFormat(static_cast<TextKind>(kind))) {
                mark = kindMark(static_cast<TextKind>(kind));
            }
        }
        // Spaces inside a range are overwritten too, which is why a comment's marks run on without
        // gaps. The second bound keeps a range that reaches past the text from writing outside
        // marks.
        for (int i = range.start; i < range.start + range.length && i < marks.size(); ++i) {
            marks[i] = mark;
        }
    }
    return marks;
}

// Gives one string a block, in document order, so an expected list needs one entry for each line
// of text, empty ones included.
QStringList shownKinds(const QTextDocument& document) {
    QStringList kinds;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        kinds.append(shownKinds(block));
    }
    return kinds;
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is made
// linear before it is weighted.
double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The order of the two colours doesn't matter, as the lighter one goes on top. The 0.05 keeps
// black from dividing by zero: white against black gives 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString shownLine(std::string_view cp1251) {
    return fromCp1251(std::string(cp1251));
}

}  // namespace

class ProgramHighlighterTest : public QObject {
    Q_OBJECT

  private slots:
    void eachConstructGetsItsKind_data();
    void eachConstructGetsItsKind();
    void everyColourReadsOnCream();
    void helpTextStaysPlainUntilReplaced();
};

// Each row pairs lines with marks of the same length, read column by column: in "N15" over "NNN"
// the digits belong to the frame number, while in "G77*" over "A99*" letter, digits and star are
// separate kinds.
void ProgramHighlighterTest::eachConstructGetsItsKind_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("kinds");
    const auto row = [](const char* name, QStringList lines, QStringList kinds) {
        QTest::newRow(name) << lines << kinds;
    };
    row("sentence over one line", {QStringLiteral(" N15    G77* X3100* Z-11000* F35* P100")},
        {QStringLiteral(" NNN    A99* A9999* A999999* A99* A999")});
    row("flags",
        {QStringLiteral(" N10    #Z17400"), QStringLiteral(" N12    \"X4200"),
         QStringLiteral(">Z1306 <X5")},
        {QStringLiteral(" NNN    FA99999"), QStringLiteral(" NNN    FA9999"),
         QStringLiteral("FA9999 FA9")});
    // The lower-case n is not a frame number: it stays plain and only its 2 is marked, while the
    // other lower-case letters here count as addresses.
    row("relative letters and lower case", {QStringLiteral("U5 W-7 n2 x10 g1 s500 t1 m3 f35 p9")},
        {QStringLiteral("A9 A99 .9 A99 A9 A999 A9 A9 A99 A9")});
    row("comment to the end of the line", {QStringLiteral(" N0     T1(Позиция - 6")},
        {QStringLiteral(" NN     A9((((((((((((")});
    row("comment after a space", {QStringLiteral("X1 (Резец № 3)")},
        {QStringLiteral("A9 (((((((((((")});
    row("frame number token ends at the comment", {QStringLiteral("N7(X1)")},
        {QStringLiteral("NN((((")});
    // The first letter of the second line is Cyrillic and only looks like X, so it stays plain
    // while its digit is still a number. A closing bracket with no comment open is plain as well.
    row("rejected characters stay plain",
        {QStringLiteral("X2000.5 Z7"), QStringLiteral("Х1 X1)"), QStringLiteral("8F00  ?????")},
        {QStringLiteral("A9999.9 A9"), QStringLiteral(".9 A9."), QStringLiteral("9A99  .....")});
    row("header and end lines",
        {QStringLiteral("%12357"), QStringLiteral("%0"), QStringLiteral("^")},
        {QStringLiteral("HHHHHH"), QStringLiteral("HH"), QStringLiteral("H")});
    // The percent sign turns the whole line into comment marks, including the X100 that stands
    // before the bracket.
    row("a sign in a comment drops the line", {QStringLiteral("X100 (50% feed)")},
        {QStringLiteral("(((((((((((((((")});
    // A percent sign doesn't make a header here: all 16 characters of the first line are marked as
    // a failure.
    row("zone write reports",
        {QStringLiteral("%???? X2000.5 Z7"), shownLine(kSaveNotPossibleLine), shownLine(kOkLine)},
        {QString(16, u'E'), QString(24, u'E'), QString(7, u'K')});
    row("load failure", {shownLine(kLoadFailedLine)}, {QString(22, u'E')});
    row("whole-cassette progress",
        {shownLine(kSaveCassetteLine), QStringLiteral("1"), QStringLiteral("80"),
         shownLine(kCatalogDoneLine), QStringLiteral("12")},
        {QString(20, u'P'), QStringLiteral("P"), QStringLiteral("PP"), QString(12, u'K'),
         QStringLiteral("99")});
    row("format progress ends with its ok line",
        {shownLine(kFormatCassetteLine), QStringLiteral("80"), shownLine(kOkLine),
         QStringLiteral("7")},
        {QString(10, u'P'), QStringLiteral("PP"), QString(7, u'K'), QStringLiteral("9")});
    // Without an opening report line, 1 is a plain number and the success text is read letter by
    // letter: t and g as addresses, the lone minus as a number.
    row("numbers alone are program text outside a report",
        {QStringLiteral("1"), QStringLiteral("Katalog - OK")},
        {QStringLiteral("9"), QStringLiteral("..A...A 9 ..")});
}

// No event loop runs between setting the text and comparing, so the colours must be in place when
// setPlainText returns.
void ProgramHighlighterTest::eachConstructGetsItsKind() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, kinds);
    QPlainTextEdit text;  // a document with a layout, as in the window
    ProgramHighlighter highlighter(text.document());
    text.setPlainText(lines.join(u'\n'));
    QCOMPARE(shownKinds(*text.document()), kinds);
}

// 4.5 is the least contrast WCAG's AA level accepts for text of normal size. The message names the
// failing kind, its colour and the ratio.
void ProgramHighlighterTest::everyColourReadsOnCream() {
    for (int kind = 0; kind < kTextKindCount; ++kind) {
        const QColor colour = textKindFormat(static_cast<TextKind>(kind)).foreground().color();
        QVERIFY2(contrast(colour, kCream) >= 4.5,
                 qPrintable(QStringLiteral("kind %1: %2 has contrast %3")
                                .arg(kind)
                                .arg(colour.name())
                                .arg(contrast(colour, kCream))));
    }
}

// showingHelp comes after the help text is set, because the next setPlainText is what ends the
// plain state.
void ProgramHighlighterTest::helpTextStaysPlainUntilReplaced() {
    SystemAppClock clock;
    ProgramEditor editor(clock);
    editor.setPlainText(fromCp1251(helpText()));
    editor.showingHelp();
    const QString plain = QStringList(shownKinds(*editor.document())).join(u'\n');
    QVERIFY(!plain.contains(u'A') && !plain.contains(u'9') && !plain.contains(u'N'));
    // Guards against an empty result, which would pass the check above without showing anything.
    QVERIFY(plain.contains(u'.'));

    // Typing into it changes nothing; replacing it colours the new text.
    QTextCursor cursor(editor.document());
    // A new cursor stands at the start of the document, so the inserted text takes the first three
    // columns. As program text it would be marked "A9 ", not ".. ".
    cursor.insertText(QStringLiteral("X1 "));
    QCOMPARE(shownKinds(editor.document()->begin()).left(3), QStringLiteral(".. "));
    editor.setPlainText(QStringLiteral("X1\nN2 G3"));
    QCOMPARE(shownKinds(*editor.document()),
             (QStringList{QStringLiteral("A9"), QStringLiteral("NN A9")}));
}

QTEST_MAIN(ProgramHighlighterTest)
#include "program_highlighter_test.moc"
