// SPDX-License-Identifier: GPL-3.0-or-later
// The text area as an editor: errors and warnings marked where they are after a failed write or
// load and while typing, the margin and its marks, find, jump and zoom, all through input posted
// as the platform delivers it.
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <chrono>
#include <optional>

#include "app/diagnostic_texts.h"
#include "app/find_bar.h"
#include "app/program_editor.h"
#include "app/text_marks.h"

using namespace zmu;
using namespace zmu::test;

namespace {

// The window holds its text area under a more general type, so the cast reaches the editor's own
// interface. The reference is good only as long as the window lives.
ProgramEditor& editorOf(TForm1& window) {
    auto* editor = qobject_cast<ProgramEditor*>(window.mtext);
    Q_ASSERT(editor);
    return *editor;
}

// Adds modifiers and event text to what the shared two-argument postKey sends. Calls with two
// arguments still resolve to that one.
void postKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

// Typing: one key press and release a character, with the character as the event's text.
void postTyping(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        // Qt's key codes for ASCII letters are the upper-case ones, so "x" is sent with the code
        // of "X" while the event's text keeps the lower case. Characters from 128 up have no such
        // code here and go by their text alone.
        const int key = c.unicode() < 128 ? int{c.toUpper().unicode()} : int{Qt::Key_unknown};
        postKey(target, key, Qt::NoModifier, QString(c));
    }
}

// Delivers what is already queued before running the event loop once, so a test can check the
// effect of its input on the next line.
void handlePosted() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Each line, the last included, ends in a line break: {"A", "B"} becomes "A\r\nB\r\n". In the
// editor this leaves an empty line after the last one.
std::string program(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A program with a decimal point on line 2, a stray ")" on line 4 and a letter standing apart
// from its number on line 5.
const std::string kFaultyProgram = program(
    {"%1", " N0   T1", " N1   X2000.5 Z7", " N3   S500", " N4   X5) Z6", " N6   X 2000", "^"});

int lineOfCaret(const ProgramEditor& editor) {
    return editor.textCursor().blockNumber();
}

// The character just after the caret, which is the first one of a token when the caret was placed
// at its start.
QChar characterAtCaret(const ProgramEditor& editor) {
    return editor.document()->characterAt(editor.textCursor().position());
}

// The height is taken from the caret rectangle of the line's start, which is in viewport
// coordinates. The point is therefore right only while the line is scrolled into view and the
// margin and the viewport share their top edge.
QPoint marginPointOf(ProgramEditor& editor, int line) {
    const QTextBlock block = editor.document()->findBlockByNumber(line);
    QTextCursor cursor(block);
    const QRect caret = editor.cursorRect(cursor);
    return {editor.margin()->width() / 2, caret.center().y()};
}

void postMarginClick(ProgramEditor& editor, int line) {
    QWidget* margin = editor.margin();
    const QPoint local = marginPointOf(editor, line);
    post(Click{margin, local, margin->mapToGlobal(local)});
}

// Finds the first extra selection covering the position, with the end left out. In " N1   X2000.5"
// the point is at index 11 of its line, so its one-character underline covers 11 and not 12.
std::optional<QTextEdit::ExtraSelection> underlineAt(const ProgramEditor& editor, int position) {
    for (const QTextEdit::ExtraSelection& selection : editor.extraSelections()) {
        if (selection.cursor.selectionStart() <= position &&
            position < selection.cursor.selectionEnd()) {
            return selection;
        }
    }
    return std::nullopt;
}

// Turns the first occurrence of text in a line into a position in the whole document. The text
// must be present: indexOf gives -1 otherwise, and the result would point before the line.
int positionOf(const ProgramEditor& editor, int line, const QString& text) {
    const QTextBlock block = editor.document()->findBlockByNumber(line);
    return block.position() + static_cast<int>(block.text().indexOf(text));
}

// Matches whole lines only and gives -1 when there is none. Callers test for more than 0, which
// rules out a missing line and the very first line alike.
int lineWith(const ProgramEditor& editor, const QString& text) {
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        if (block.text() == text) {
            return block.blockNumber();
        }
    }
    return -1;
}

// Taken from the editor's own constant, so the timing checks follow it if the pause is changed.
constexpr std::chrono::milliseconds kPause{ProgramEditor::kTypingPauseMs};

// Focus checks need this, since QApplication::focusWidget gives nothing while no window of the
// program is active. A failing QVERIFY here records the failure but returns from this helper only,
// so the calling test carries on.
void showActive(TForm1& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

}  // namespace

// Qt Test runs the private slots one by one, except that a slot ending in _data supplies the rows
// for the test it is named after. The class has no fields, and each test that needs a window
// builds its own fixture, so the tests do not depend on their order.
class ProgramEditorTest : public QObject {
    Q_OBJECT

  private slots:
    void failedCommandMarksTheFaultyTokens_data();
    void failedCommandMarksTheFaultyTokens();
    void reasonsFollowTheCaptionLanguage();
    void warningsNameTheirFrameAndHintInBothLanguages();
    void typingIsCheckedAfterAPauseAndStaysAnEdit();
    void marksFollowEditsAndTheViewScrolled();
    void helpTextIsNotMarked();
    void ctrlGGoesToTheNextFaultyLineAndWraps();
    void findBarFindsWrapsAndSaysNotFound();
    void findBarButtonsFindAndClose();
    void zoomByKeysAndWheelStaysWithinBounds();
    void zoomIsRememberedBetweenRuns();
};

// The same faulty program reaches the text area by two routes, and both must leave the same marks.
void ProgramEditorTest::failedCommandMarksTheFaultyTokens_data() {
    QTest::addColumn<bool>("write");
    QTest::newRow("zone write") << true;
    QTest::newRow("file load") << false;
}

// Runs a command that must fail on kFaultyProgram, then compares the report lines, the underlines
// and the margin clicks with the known places of the three faults.
void ProgramEditorTest::failedCommandMarksTheFaultyTokens() {
    QFETCH(bool, write);
    WindowFixture f;
    TForm1& window = f.window();
    ProgramEditor& editor = editorOf(window);
    showActive(window);
    QVERIFY(f.connect());
    QTemporaryDir dir;
    if (write) {
        window.setMemoText(kFaultyProgram);
        post(clickOn(window.btnKwr));
    } else {
        const QString file = dir.filePath(QStringLiteral("BAD.TXT"));
        writeFileBytes(file, kFaultyProgram);
        // The answer has to be waiting before the click, because the load asks for its file while
        // it runs.
        f.dialogs.answerOpen(file);
        post(clickOn(window.btnKload));
    }
    // Waits for both signs of the end: no command running, and the report line that quotes the
    // second error present in the text.
    QTRY_VERIFY(!window.commandRunning() &&
                lineWith(editor, QStringLiteral("%???? N4   X5) Z6")) > 0);
    // The check that sets the marks is tracked apart from the command, so it is waited for
    // separately before any mark is read.
    QTRY_VERIFY(!editor.checkPending() && !editor.marks().marks.empty());
    // The report lines stay exactly as the commands append them.
    QVERIFY(lineWith(editor, QStringLiteral("%???? N1   X2000.5 Z7")) > 0);
    QVERIFY(lineWith(editor, write ? QStringLiteral("%SAVE is not possible!!!")
                                   : QStringLiteral("%¦L¦LT- =+T+¦¦+¦=L !!!")) > 0);

    // The decimal point and the bracket carry red wavy underlines; the lone letter an amber one.
    for (const auto& [line, token, colour] :
         {std::tuple{2, QStringLiteral("."), kErrorMarkColour},
          std::tuple{4, QStringLiteral(")"), kErrorMarkColour},
          std::tuple{5, QStringLiteral("X "), kWarningMarkColour}}) {
        const auto underline = underlineAt(editor, positionOf(editor, line, token));
        QVERIFY2(underline, qPrintable(token));
        QCOMPARE(underline->format.underlineStyle(), QTextCharFormat::WaveUnderline);
        QCOMPARE(underline->format.underlineColor(), colour);
    }
    // The sound line between the two errors must stay without an underline.
    QVERIFY(!underlineAt(editor, positionOf(editor, 3, QStringLiteral("S500"))));
    // The report lines were added by the command, not by the operator, so they do not count as an
    // edit.
    QVERIFY(!window.hasUnsavedEdits());

    // A click on the mark of "%???? X5) Z6" takes the caret to the bracket of line 4.
    postMarginClick(editor, lineWith(editor, QStringLiteral("%???? N4   X5) Z6")));
    // The posted click is handled only when events run, hence the retrying comparison.
    QTRY_COMPARE(lineOfCaret(editor), 4);
    QCOMPARE(characterAtCaret(editor), QChar(u')'));
    QCOMPARE(QApplication::focusWidget(), &editor);
    // And a click on an error line's own mark to its faulty token.
    postMarginClick(editor, 2);
    QTRY_COMPARE(lineOfCaret(editor), 2);
    QCOMPARE(characterAtCaret(editor), QChar(u'.'));
}

// The frame a warning is about, its subject and its hint each land in their own place, whatever
// order the sentence of each language puts them in.
void ProgramEditorTest::warningsNameTheirFrameAndHintInBothLanguages() {
    // Gives two texts for each diagnostic, English and then Russian, so diagnostic k is at 2k and
    // 2k + 1.
    const auto textsOf = [](const std::vector<std::string>& lines) {
        QStringList texts;
        for (const ProgramDiagnostic& d : checkProgramText(lines)) {
            texts << diagnosticText(d, TextLanguage::English)
                  << diagnosticText(d, TextLanguage::Russian);
        }
        return texts;
    };
    // These two lines yield three diagnostics, hence six texts. They build on each other: the
    // space before the bracket in the first line uses up frame 1, and so the N1 of the second line
    // finds its frame already written.
    const QStringList texts = textsOf({"N0 T1 (A)", "N1 X8388608"});
    QCOMPARE(texts.size(), 6);
    QCOMPARE(texts[0], QStringLiteral("A space before “(” adds an empty frame 1: write “T1(”… to "
                                      "keep the frame numbers."));
    QCOMPARE(texts[1], QStringLiteral("Пробел перед «(» добавляет пустой кадр 1: пишите «T1(»…, "
                                      "чтобы номера кадров не сдвинулись."));
    QCOMPARE(texts[2], QStringLiteral("Frame “N1” is already written: this line's frames go to "
                                      "frame 2 and on. N numbers frames, not lines."));
    QCOMPARE(texts[3], QStringLiteral("Кадр «N1» уже записан: кадры этой строки идут с кадра 2. N "
                                      "нумерует кадры, а не строки."));
    // 8388608 is one past the upper limit. The range holds 16777216 values, so the number wraps to
    // 8388608 - 16777216 = -8388608.
    QCOMPARE(texts[4], QStringLiteral("“X8388608” does not fit a frame (−8388608 to 8388607): it "
                                      "is stored as “X-8388608”."));
    QCOMPARE(texts[5], QStringLiteral("«X8388608» не помещается в кадр (от −8388608 до 8388607): "
                                      "записывается как «X-8388608»."));
    // A "%" in a subject is never taken for a place holder.
    const QStringList skipped = textsOf({"N1 T1S800 (100%3)"});
    // One diagnostic in its two languages; an additional diagnostic for the line would show up
    // here.
    QCOMPARE(skipped.size(), 2);
    QVERIFY2(skipped[0].contains(QStringLiteral("“%”")), qPrintable(skipped[0]));
}

void ProgramEditorTest::reasonsFollowTheCaptionLanguage() {
    WindowFixture f;
    TForm1& window = f.window();
    ProgramEditor& editor = editorOf(window);
    showActive(window);
    window.setMemoText(program({"X2000.5", "X10 (50% feed)"}));
    QTRY_VERIFY(!editor.marks().marks.empty());
    // Starts at the caret position before "X" and moves right by the width of "X2000", which lands
    // on the left edge of the point. Using the editor's font metrics keeps this right at any text
    // size.
    const QPoint onPoint =
        editor.cursorRect(QTextCursor(editor.document()->findBlockByNumber(0))).center() +
        QPoint(editor.fontMetrics().horizontalAdvance(QStringLiteral("X2000")), 0);
    // This block is used again after the language changes, which works because the text is not
    // replaced in between.
    const QTextBlock second = editor.document()->findBlockByNumber(1);

    const QString english = editor.toolTipAt(onPoint);
    QVERIFY2(english.startsWith(QStringLiteral("Error: ")), qPrintable(english));
    QVERIFY2(english.contains(QStringLiteral("“.”")), qPrintable(english));
    QVERIFY(editor.marginToolTip(second).startsWith(QStringLiteral("Warning: ")));

    // The tooltip the platform's help event shows is that text.
    QCoreApplication::postEvent(
        editor.viewport(),
        new QHelpEvent(QEvent::ToolTip, onPoint, editor.viewport()->mapToGlobal(onPoint)));
    // The tooltip is shown as rich text, so the plain reason has to be converted the same way
    // before the two can be equal.
    QTRY_COMPARE(QToolTip::text(), Qt::convertFromPlainText(english));

    post(clickOn(window.btnLang));
    // The point stays the same throughout, so a changed reason comes from the language alone.
    QTRY_VERIFY(editor.toolTipAt(onPoint).startsWith(QStringLiteral("Ошибка: ")));
    QVERIFY(editor.toolTipAt(onPoint).contains(QStringLiteral("«.»")));
    QVERIFY(editor.marginToolTip(second).startsWith(QStringLiteral("Предупреждение: ")));
    post(clickOn(window.btnLang));
    // Switching back must restore the first text in full, not only its prefix.
    QTRY_COMPARE(editor.toolTipAt(onPoint), english);
    // Off the marks, the text area's own tooltip is left alone.
    QVERIFY(
        editor.toolTipAt(QPoint(editor.viewport()->width() - 2, editor.viewport()->height() - 2))
            .isEmpty());
}

void ProgramEditorTest::typingIsCheckedAfterAPauseAndStaysAnEdit() {
    WindowFixture f;
    TForm1& window = f.window();
    ProgramEditor& editor = editorOf(window);
    showActive(window);
    window.setMemoText(program({" N0   X1", " N1   Z2"}));
    // Lets the check of the loaded text finish first, so that a pending check seen later can only
    // come from the typing.
    QTRY_VERIFY(!editor.checkPending());
    QVERIFY(editor.marks().marks.empty());
    QVERIFY(!window.hasUnsavedEdits());

    editor.moveCursor(QTextCursor::End);
    postTyping(&editor, QStringLiteral(" N2   G1.5"));
    handlePosted();
    // The keys are in; the check waits for the pause.
    QCOMPARE(editor.document()->lastBlock().text(), QStringLiteral(" N2   G1.5"));
    // Between the last key and the end of the pause, the text already counts as edited while no
    // mark has appeared.
    QVERIFY(editor.checkPending());
    QVERIFY(editor.marks().marks.empty());
    QVERIFY(window.hasUnsavedEdits());
    // Not a moment before the pause has passed.
    f.appClock.advance(kPause - std::chrono::milliseconds(1));
    handlePosted();
    QVERIFY(editor.checkPending());
    QVERIFY(editor.marks().marks.empty());
    f.appClock.advance(std::chrono::milliseconds(1));
    // No retry is needed: the check has run by the time advance returns.
    QVERIFY(!editor.checkPending());
    QVERIFY(!editor.marks().marks.empty());
    QVERIFY(underlineAt(editor, positionOf(editor, 2, QStringLiteral("."))));

    // Mending the text takes the mark away; each key starts the pause again.
    postKey(&editor, Qt::Key_Backspace, Qt::NoModifier);
    handlePosted();
    f.appClock.advance(kPause / 2);
    // Comes half a pause after the first key and starts the pause anew.
    postKey(&editor, Qt::Key_Backspace, Qt::NoModifier);
    handlePosted();
    f.appClock.advance(kPause / 2);
    // A full pause has gone by since the first key but only half since the second, so the check
    // must still be waiting.
    QVERIFY(editor.checkPending());
    // Editing alone does not empty the list of marks; the next check does.
    QVERIFY(!editor.marks().marks.empty());
    // Completes the second key's pause out of two halves. Integer division rounds down, so this
    // needs a pause of an even number of milliseconds.
    f.appClock.advance(kPause / 2);
    QVERIFY(!editor.checkPending());
    QVERIFY(editor.marks().marks.empty());
    QVERIFY(editor.extraSelections().isEmpty());
}

void ProgramEditorTest::marksFollowEditsAndTheViewScrolled() {
    WindowFixture f;
    TForm1& window = f.window();
    ProgramEditor& editor = editorOf(window);
    showActive(window);
    std::string text;
    // Each line holds exactly one decimal point, so there is one mark a line and the mark at index
    // i belongs to line i. The lookup by index further down relies on this.
    for (int line = 0; line < 300; ++line) {
        text += " N" + std::to_string(line) + "   X1.5\r\n";
    }
    window.setMemoText(text);
    // Puts the view at the top, so that the later jump to the end has to scroll.
    editor.moveCursor(QTextCursor::Start);
    QTRY_VERIFY(!editor.checkPending() && editor.marks().marks.size() == 300);
    const int lastLine = 299;
    QVERIFY(underlineAt(editor, positionOf(editor, 0, QStringLiteral("."))));

    // Ctrl+End shows the end of the text: its marks are underlined there.
    postKey(&editor, Qt::Key_End, Qt::ControlModifier);
    handlePosted();
    // Retried, because the underlines of the newly shown lines may follow the scroll rather than
    // come with it.
    QTRY_VERIFY(underlineAt(editor, positionOf(editor, lastLine, QStringLiteral("."))));
    QVERIFY(!editor.extraSelections().isEmpty());

    // Typed text ahead of a mark moves it along before the next check.
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(lastLine - 1)));
    postTyping(&editor, QStringLiteral("ZZ"));
    handlePosted();
    // Proves that no new check has run, so the positions compared below come from moving the old
    // marks.
    QVERIFY(editor.checkPending());
    const auto underline =
        underlineAt(editor, positionOf(editor, lastLine - 1, QStringLiteral(".")));
    QVERIFY(underline);
    QCOMPARE(underline->cursor.selectedText(), QStringLiteral("."));
    // The stored mark must have moved as well as the underline drawn from it, since the jump from
    // the margin is tested next.
    const TextMark& moved = editor.marks().marks[static_cast<std::size_t>(lastLine - 1)];
    QCOMPARE(moved.start, positionOf(editor, lastLine - 1, QStringLiteral(".")));
    QCOMPARE(moved.end, moved.start + 1);
    // And a click on its margin mark goes to the mark where it now is.
    editor.moveCursor(QTextCursor::End);
    postMarginClick(editor, lastLine - 1);
    QTRY_COMPARE(characterAtCaret(editor), QChar(u'.'));
    QCOMPARE(lineOfCaret(editor), lastLine - 1);
}

void ProgramEditorTest::helpTextIsNotMarked() {
    WindowFixture f;
    TForm1& window = f.window();
    ProgramEditor& editor = editorOf(window);
    showActive(window);
    // The fixture's window opens with the help in its text area, which is the state this test
    // starts from.
    QVERIFY(editor.helpShown());
    // Twice the pause is more than enough for a check to run if the help had started one.
    f.appClock.advance(kPause * 2);
    QCoreApplication::processEvents();
    QVERIFY(!editor.checkPending());
    QVERIFY(editor.marks().marks.empty());
    QVERIFY(!window.hasUnsavedEdits());
    // Once the text area is cleared by a click in the zone list, what is typed is program text.
    selectZone(window, 2);
    QTRY_VERIFY(editor.document()->isEmpty());
    QVERIFY(!editor.helpShown());
    // A decimal comma is a fault too, so it shows that marking works again once the help is gone.
    postTyping(&editor, QStringLiteral("X1,5"));
    handlePosted();
    f.appClock.advance(kPause);
    QVERIFY(!editor.marks().marks.empty());
}

void ProgramEditorTest::ctrlGGoesToTheNextFaultyLineAndWraps() {
    WindowFixture f;
    TForm1& window = f.window();
    ProgramEditor& editor = editorOf(window);
    showActive(window);
    window.setMemoText(kFaultyProgram);
    // The search goes on from the caret, so the expected order of lines holds only from a known
    // start.
    editor.moveCursor(QTextCursor::Start);
    editor.setFocus();

    // Presses Ctrl+G, with Shift added to go backwards, and handles it at once so that the caret
    // can be compared on the next line. The faulty lines are 2, 4 and 5: forwards gives 2, 4, 5
    // and 2 again, and from there backwards gives 5 and 4.
    const auto pressCtrlG = [&](Qt::KeyboardModifiers extra = {}) {
        postKey(&editor, Qt::Key_G, Qt::ControlModifier | extra);
        handlePosted();
    };
    pressCtrlG();
    QCOMPARE(lineOfCaret(editor), 2);
    QCOMPARE(characterAtCaret(editor), QChar(u'.'));
    pressCtrlG();
    QCOMPARE(lineOfCaret(editor), 4);
    QCOMPARE(characterAtCaret(editor), QChar(u')'));
    pressCtrlG();
    // The lone letter is a warning, not an error, and the key stops at it all the same.
    QCOMPARE(lineOfCaret(editor), 5);
    pressCtrlG();
    QCOMPARE(lineOfCaret(editor), 2);  // round to the first again
    pressCtrlG(Qt::ShiftModifier);
    QCOMPARE(lineOfCaret(editor), 5);  // and backwards round the start
    pressCtrlG(Qt::ShiftModifier);
    QCOMPARE(lineOfCaret(editor), 4);
    // The key moved the caret only: the text is as it was.
    QVERIFY(!window.hasUnsavedEdits());
}

// The bar as in common editors: a label, buttons for the next and the previous occurrence, and
// one that closes it, each used with the mouse while the focus stays in the field.
void ProgramEditorTest::findBarButtonsFindAndClose() {
    WindowFixture f;
    TForm1& window = f.window();
    ProgramEditor& editor = editorOf(window);
    showActive(window);
    window.setMemoText(program({" N0   X31", " N1   Z2", " N2   X31", " N3   X310"}));
    editor.moveCursor(QTextCursor::Start);
    editor.setFocus();
    FindBar& bar = *editor.findBar();

    // The key is posted to the text, not to the bar, because the bar has to open from where the
    // operator is typing.
    postKey(&editor, Qt::Key_F, Qt::ControlModifier);
    handlePosted();
    QVERIFY(bar.isVisible());
    QCOMPARE(bar.label()->text(), QStringLiteral("&Find:"));
    // The buddy is what lets the label's mnemonic lead to the field.
    QCOMPARE(bar.label()->buddy(), bar.field());
    for (QWidget* part : std::initializer_list<QWidget*>{bar.label(), bar.previousButton(),
                                                         bar.nextButton(), bar.closeButton()}) {
        QVERIFY(part->isVisible());
    }
    postTyping(bar.field(), QStringLiteral("X31"));
    handlePosted();
    // The search runs while the text is typed; no Enter was needed to reach the first occurrence.
    QCOMPARE(lineOfCaret(editor), 0);

    post(clickOn(bar.nextButton()));
    handlePosted();
    QCOMPARE(lineOfCaret(editor), 2);
    post(clickOn(bar.nextButton()));
    handlePosted();
    QCOMPARE(lineOfCaret(editor), 3);
    post(clickOn(bar.previousButton()));
    handlePosted();
    QCOMPARE(lineOfCaret(editor), 2);
    QCOMPARE(QApplication::focusWidget(), bar.field());  // Enter and F3 go on working
    // Return in the field does the same as the button for the next occurrence.
    postKey(bar.field(), Qt::Key_Return, Qt::NoModifier);
    handlePosted();
    QCOMPARE(lineOfCaret(editor), 3);

    post(clickOn(window.btnLang));
    handlePosted();
    // The open bar takes on the new language at once, without being closed and opened again.
    QCOMPARE(bar.label()->text(), QStringLiteral("&Найти:"));
    QCOMPARE(bar.closeButton()->toolTip(), QStringLiteral("Закрыть (Esc)"));

    post(clickOn(bar.closeButton()));
    handlePosted();
    QVERIFY(!bar.isVisible());
    // Closing hands the focus back to the text, so typing can continue there.
    QCOMPARE(QApplication::focusWidget(), &editor);
    QVERIFY(!window.hasUnsavedEdits());
}

void ProgramEditorTest::findBarFindsWrapsAndSaysNotFound() {
    WindowFixture f;
    TForm1& window = f.window();
    ProgramEditor& editor = editorOf(window);
    showActive(window);
    window.setMemoText(program({" N0   X31", " N1   Z2", " N2   x31", " N3   X310"}));
    editor.moveCursor(QTextCursor::Start);
    editor.setFocus();
    QLineEdit* field = editor.findBar()->field();

    postKey(&editor, Qt::Key_F, Qt::ControlModifier);
    handlePosted();
    QVERIFY(editor.findBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), field);

    // Gives the caret's line together with the selected text as it stands in the document, so the
    // case of the found text can be compared too.
    const auto selection = [&] {
        const QTextCursor cursor = editor.textCursor();
        return std::pair{cursor.blockNumber(), cursor.selectedText()};
    };
    postTyping(field, QStringLiteral("X31"));
    handlePosted();
    // The extra brackets are needed because the preprocessor would otherwise split the macro's
    // argument at the comma inside the braces.
    QCOMPARE(selection(), (std::pair{0, QStringLiteral("X31")}));
    postKey(field, Qt::Key_Return, Qt::NoModifier);
    handlePosted();
    QCOMPARE(selection(), (std::pair{2, QStringLiteral("x31")}));  // case does not matter
    postKey(field, Qt::Key_F3, Qt::NoModifier);
    handlePosted();
    QCOMPARE(selection(), (std::pair{3, QStringLiteral("X31")}));
    postKey(field, Qt::Key_F3, Qt::NoModifier);
    handlePosted();
    QCOMPARE(selection(), (std::pair{0, QStringLiteral("X31")}));  // round the end
    postKey(field, Qt::Key_F3, Qt::ShiftModifier);
    handlePosted();
    QCOMPARE(selection().first, 3);  // backwards round the start
    // Passing the end or the start of the text is not reported as a failed search.
    QVERIFY(editor.findBar()->status()->text().isEmpty());

    // The field now holds "X317", which occurs nowhere in the program.
    postTyping(field, QStringLiteral("7"));
    handlePosted();
    QCOMPARE(editor.findBar()->status()->text(), QStringLiteral("Not found"));
    QCOMPARE(selection().first, 3);  // the caret stays where it was
    post(clickOn(window.btnLang));
    handlePosted();
    // The message already on show is translated too, not only the next one.
    QCOMPARE(editor.findBar()->status()->text(), QStringLiteral("Не найдено"));

    // Esc closes the bar; F3 in the text goes on with the same text.
    postKey(field, Qt::Key_Backspace, Qt::NoModifier);
    postKey(field, Qt::Key_Escape, Qt::NoModifier);
    handlePosted();
    QVERIFY(!editor.findBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), &editor);
    editor.moveCursor(QTextCursor::Start);
    postKey(&editor, Qt::Key_F3, Qt::NoModifier);
    handlePosted();
    QCOMPARE(selection(), (std::pair{0, QStringLiteral("X31")}));
    QVERIFY(!window.hasUnsavedEdits());
}

void ProgramEditorTest::zoomByKeysAndWheelStaysWithinBounds() {
    WindowFixture f;
    TForm1& window = f.window();
    ProgramEditor& editor = editorOf(window);
    showActive(window);
    QCOMPARE(editor.textPixelSize(), 13);
    // Kept to show later that the margin widens along with the text.
    const int marginAt13 = editor.margin()->width();

    // Ctrl with Plus or with Equal each enlarge by one pixel, so the two together take 13 to 15.
    // The Minus of the keypad then gives 14.
    postKey(&editor, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    postKey(&editor, Qt::Key_Equal, Qt::ControlModifier);
    handlePosted();
    QCOMPARE(editor.textPixelSize(), 15);
    postKey(&editor, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    handlePosted();
    QCOMPARE(editor.textPixelSize(), 14);

    // Qt measures the wheel in eighths of a degree, and one notch of a common mouse wheel is 120.
    // The event goes to the viewport, where a scroll area receives its wheel input.
    const auto postWheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at = editor.viewport()->rect().center();
        QCoreApplication::postEvent(
            editor.viewport(),
            new QWheelEvent(at, editor.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                            Qt::NoButton, modifiers, Qt::NoScrollPhase, false));
        handlePosted();
    };
    // Two notches in one event count as two steps, from 14 to 16.
    postWheel(240, Qt::ControlModifier);
    QCOMPARE(editor.textPixelSize(), 16);
    postWheel(60, Qt::ControlModifier);  // half a notch of a fine wheel: not yet a step
    QCOMPARE(editor.textPixelSize(), 16);
    // The two halves add up to 120 and make one step, so the first half must have been kept.
    postWheel(60, Qt::ControlModifier);
    QCOMPARE(editor.textPixelSize(), 17);
    postWheel(-120, Qt::NoModifier);  // without Ctrl the wheel scrolls
    QCOMPARE(editor.textPixelSize(), 17);
    QVERIFY(editor.margin()->width() > marginAt13);

    // More steps than remain up to the upper bound, so the size has to stop there; the same number
    // downwards then tests the lower bound.
    for (int i = 0; i < 40; ++i) {
        postKey(&editor, Qt::Key_Plus, Qt::ControlModifier);
    }
    handlePosted();
    QCOMPARE(editor.textPixelSize(), ProgramEditor::kLargestPixelSize);
    for (int i = 0; i < 40; ++i) {
        postKey(&editor, Qt::Key_Minus, Qt::ControlModifier);
    }
    handlePosted();
    QCOMPARE(editor.textPixelSize(), ProgramEditor::kSmallestPixelSize);
    postKey(&editor, Qt::Key_0, Qt::ControlModifier);
    handlePosted();
    QCOMPARE(editor.textPixelSize(), ProgramEditor::kStandardPixelSize);
    // The font itself is back at the standard size, not only the number the editor reports.
    QCOMPARE(editor.font().pixelSize(), 13);
    // Zooming typed nothing.
    QVERIFY(!window.hasUnsavedEdits());
}

void ProgramEditorTest::zoomIsRememberedBetweenRuns() {
    WindowFixture f;
    // Each pair holds the size kept from an earlier run and the size the window should open with:
    // 20 is used as it is, 99 is cut to 40, and 0 falls back to 13.
    for (const auto& [kept, shownSize] : {std::pair{20, 20}, std::pair{99, 40}, std::pair{0, 13}}) {
        // Declared before the window, because the callback writes to it by reference and it must
        // outlive the window.
        std::vector<int> remembered;
        WindowSettings settings;
        settings.textPixelSize = kept;
        // A separate window is built for each pair, since the kept size is handed over when the
        // window is created. It borrows the fixture's emulator, dialogs and clocks, so the fixture
        // has to outlive it.
        TForm1 window(WindowEnvironment{
            f.emulator, f.dialogs, f.appClock, f.linkClock, settings,
            [&](const WindowSettings& keptNow) { remembered.push_back(keptNow.textPixelSize); }});
        // Stopped so that the timer cannot fire while the test handles its events.
        window.Timer1->stop();
        ProgramEditor& editor = editorOf(window);
        QCOMPARE(editor.textPixelSize(), shownSize);
        QVERIFY(remembered.empty());  // opening is no zoom
        // The window is never shown here; a posted event reaches the editor without it having the
        // focus.
        postKey(&editor, Qt::Key_Minus, Qt::ControlModifier);
        handlePosted();
        // One step down is reported exactly once, as 19, 39 and 12 in turn. For 99 this also shows
        // that the step starts from the size in use and not from the kept number.
        QCOMPARE(remembered, std::vector<int>{shownSize - 1});
    }
}

// Supplies main with a QApplication, which must exist before any widget is created.
QTEST_MAIN(ProgramEditorTest)
#include "program_editor_test.moc"
