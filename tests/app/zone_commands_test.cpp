// SPDX-License-Identifier: GPL-3.0-or-later
// The zone commands as the operator uses them: choosing a zone in the list, reading it, editing the
// text and writing it back under a name, against the emulated adapter.
#include "tests/app/command_test_support.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest/QTest>
#include <array>
#include <span>

#include "app/Uglob.h"
#include "codec/zone_checksum.h"
#include "codec/zone_decoder.h"
#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "storage/text_file.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

// Drives the main window by selecting zones and pressing its read, write and load buttons, then
// compares the text area, the dialogs shown, the names in the window and the words on the emulated
// cassette. Each test builds its own WindowFixture, so no cassette contents or queued answers pass
// from one test to the next. The order of steps matters: the cassette is filled before connect(),
// a zone is selected before the text is set because selecting clears the text, and dialog answers
// are queued before the click that needs them. Zones are counted from 0 here but from 101 in the
// dialogs, so index 2 is zone 103.
const std::string kOk = cp("% О. К.");

// Looks a sample up by its zone number, not by its position in the list. qFatal ends the process,
// so asking for a zone without a sample stops the whole run and no value has to be returned after
// it.
const SampleProgram& sample(int zone) {
    for (const SampleProgram& program : samplePrograms()) {
        if (program.zone == zone) {
            return program;
        }
    }
    qFatal("no sample program in zone %d", zone);
}

// All three conditions are needed: a cursor at position 0 can still carry a selection, and the
// view can be scrolled away from the caret.
bool caretAtStartOfText(const TForm1& window) {
    const QTextCursor cursor = window.mtext->textCursor();
    return cursor.position() == 0 && !cursor.hasSelection() &&
           window.mtext->verticalScrollBar()->value() == 0;
}

// Puts the text area in the opposite state to the one caretAtStartOfText() accepts, so that a
// later check proves the command moved the caret and the view.
void moveCaretToEnd(TForm1& window) {
    window.mtext->moveCursor(QTextCursor::End);
    window.mtext->ensureCursorVisible();
}

// Enough lines that the text area scrolls.
std::string longText() {
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i) {
        lines.push_back("LINE " + std::to_string(i));
    }
    return joinTextLines(lines);
}

// Records the current zone and the list's tooltip on a press on the zone list, after the
// window's own filter has handled the press (TABSelectCell) and before the list moves its
// selection: filters run newest first, so the window's is installed again after this one.
class PressWatch final : public QObject {
  public:
    // The watched window must outlive this object, which keeps a reference to it. Installing a
    // filter puts it ahead of those already there, so removing the window's filter and adding it
    // last makes it run first again.
    explicit PressWatch(TForm1& window) : window_(window) {
        QWidget* viewport = window.TAB->viewport();
        viewport->removeEventFilter(&window);
        viewport->installEventFilter(this);
        viewport->installEventFilter(&window);
    }

    // Stays false if no press reaches this filter. A test has to check it before trusting the
    // other two fields, which would still hold -1 and an empty string.
    bool seen = false;
    int zone = -1;
    QString tooltip;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // Only the first press is recorded; later ones must not overwrite the state the test wants
        // to see.
        if (event->type() == QEvent::MouseButtonPress && !seen) {
            seen = true;
            zone = window_.controller().currentZone();
            tooltip = window_.TAB->toolTip();
        }
        // Returning false passes the event on, so the list still moves its selection as it would
        // without the watcher.
        return false;
    }

  private:
    TForm1& window_;
};

}  // namespace

// Qt Test runs each private slot as a test, except those ending in _data. Such a slot supplies the
// rows for the test of the same name, which then runs once per row and picks up its values with
// QFETCH.
class ZoneCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void writtenProgramReadsBackAsTheSameText();
    void writeKeepsTheZonesOwnWordsBesideTheFrames_data();
    void writeKeepsTheZonesOwnWordsBesideTheFrames();
    void doubleClickReadsTheZoneOfThatRowFromTheTop_data();
    void doubleClickReadsTheZoneOfThatRowFromTheTop();
    void failedReadKeepsTheTextAndShowsItFromTheTop();
    void writeOffersTheLoadedFileNameOnceThenTheZonesOwnName();
    void unparsableTextIsMarkedAndNothingIsWritten();
    void writeAsksWarningsThenOverwriteThenName_data();
    void writeAsksWarningsThenOverwriteThenName();
    void textWithWarningsAsksBeforeTheWrite_data();
    void textWithWarningsAsksBeforeTheWrite();
    void inexactSentenceViewReadSaysSoAndItsWriteAsks();
    void linkFailureBeforeTheWriteStopsBeforeParsing_data();
    void linkFailureBeforeTheWriteStopsBeforeParsing();
    void writeErrorOnTheThirdBlockStopsTheWrite();
    void badFrameNumberShowsTheConversionMessage_data();
    void badFrameNumberShowsTheConversionMessage();
    void clickingARowMakesItsZoneCurrentAndClearsTheText();
    void selectCellTakesTheRowStillSelected();
};

// Takes a program through a full round trip: read zone 0, write its text to zone 40 under a new
// name, check the raw words, then read zone 40 and expect the same lines.
void ZoneCommandsTest::writtenProgramReadsBackAsTheSameText() {
    WindowFixture f;
    loadDemoCassette(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();

    readZone(w, 0);
    const std::vector<std::string> text = textLines(w);
    // Guards the rest of the test: an empty or failed read would otherwise be copied and compared
    // with itself successfully.
    QVERIFY(text.size() > 10);

    writeZone(f, 40, joinTextLines(text), {Answer::name(shown(cp("КОПИЯ 1")))});

    QCOMPARE(w.memoLines().back(), kOk);
    QCOMPARE(f.dialogs.inputs().size(), std::size_t{1});
    QCOMPARE(f.dialogs.inputs()[0].caption, QStringLiteral("   Name programm"));
    QCOMPARE(f.dialogs.inputs()[0].maxLength, 255);
    QCOMPARE(nameOf(f.window(), 40), shown(cp("КОПИЯ 1")));
    // The name is checked twice, in the window's list and in the catalog on the cassette, because
    // either could be updated without the other.
    QCOMPARE(readCatalogFromCassette(f.emulator)[40], cp("КОПИЯ 1"));

    // The zone image: the frames of zone 0, their checksum, and the fixed words.
    const std::vector<std::uint16_t> source = zoneWords(f.emulator, 0);
    const std::vector<std::uint16_t> written = zoneWords(f.emulator, 40);
    // The frames fill words 0 to 1999 at two words a frame, and the checksum below is taken over
    // exactly these 2000 words.
    QVERIFY(std::equal(source.begin(), source.begin() + 2000, written.begin()));
    QCOMPARE(written[kChecksumWord],
             zoneChecksum(std::span<const std::uint16_t, kChecksumWords>(written.data(), 2000)));
    QCOMPARE(written[kWord2001], std::uint16_t{0});
    for (int word = kOnesFirstWord; word <= kOnesLastWord; ++word) {
        QCOMPARE(written[word], std::uint16_t{1});
    }

    // Selecting the zone empties the text area, so the lines compared at the end can only come
    // from the new read and not from the text left over from the write.
    selectZone(w, 40);
    QVERIFY(w.memoLines().empty());
    w.btnKrd->click();
    waitUntilIdle(w);
    QCOMPARE(w.memoLines(), text);
}

void ZoneCommandsTest::writeKeepsTheZonesOwnWordsBesideTheFrames_data() {
    // The rows differ in what was last transferred before the write: nothing, the target zone
    // itself, or a different zone whose words must not end up in the target.
    QTest::addColumn<QList<int>>("zonesRead");  // read, in this order, before zone 5 is written
    QTest::newRow("nothing read") << QList<int>{};
    QTest::newRow("this zone read") << QList<int>{5};
    QTest::newRow("another zone read after it") << QList<int>{5, 7};
}

// Words 2002..2010 and 2024..2047 mean nothing to this program but something to the machine: the
// write leaves them as the zone held them, whatever the transfer buffer last received.
void ZoneCommandsTest::writeKeepsTheZonesOwnWordsBesideTheFrames() {
    QFETCH(QList<int>, zonesRead);
    WindowFixture f;
    const int zone = 5;
    writeProgramToZone(f.emulator, zone, sample(11).lines);
    writeProgramToZone(f.emulator, 7, sample(11).lines);
    // The words are captured before the window connects, so they are the reference for what the
    // write has to leave alone. Zone 7 is marked with 7 instead of 5 to make words carried over
    // from it show up as a difference.
    const std::vector<std::uint16_t> before = markKeptWords(f.emulator, zone, 5);
    markKeptWords(f.emulator, 7, 7);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();

    // With an empty list the loop does nothing, and the write then has to preserve the words of a
    // zone that was never read in this session.
    for (const int read : zonesRead) {
        selectZone(w, read);
        w.btnKrd->click();
        waitUntilIdle(w);
        QVERIFY(!w.memoLines().empty());
    }
    std::vector<std::string> program = sample(11).lines;
    // Frame 300 starts at word 2 * 300 = 600, so this extra line should change words 600 and 601
    // and leave the frames before it as they were.
    program.push_back(" N300 M30");
    // Cancelling the name box does not undo the write: the zone is already written when the name
    // is asked for, and the success line still ends the text.
    writeZone(f, zone, joinTextLines(program), {Answer::cancelName()});
    QCOMPARE(w.memoLines().back(), kOk);

    const std::vector<std::uint16_t> after = zoneWords(f.emulator, zone);
    for (int word = 2002; word < 2048; ++word) {
        // Checks 9 words at 2002 to 2010 and 24 words at 2024 to 2047. Words 2011 to 2023 in
        // between are not compared here.
        if (word <= 2010 || word >= 2024) {
            QCOMPARE(after[word], before[word]);
        }
    }
    // The edit reached the zone and the frames before it are the ones read.
    QCOMPARE(after[600], std::uint16_t{0x8400});
    QCOMPARE(after[601], std::uint16_t{0x0030});
    QVERIFY(std::equal(before.begin(), before.begin() + 600, after.begin()));
}

void ZoneCommandsTest::doubleClickReadsTheZoneOfThatRowFromTheTop_data() {
    QTest::addColumn<bool>("allFrames");
    QTest::newRow("sentences") << false;
    QTest::newRow("all frames") << true;
}

void ZoneCommandsTest::doubleClickReadsTheZoneOfThatRowFromTheTop() {
    QFETCH(bool, allFrames);
    WindowFixture f;
    writeProgramToZone(f.emulator, 11, sample(11).lines);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    w.view_pusto->setChecked(allFrames);
    // A long text with the caret at its end makes the later check meaningful; a short text would
    // be at the top whether or not the read moved it.
    w.setMemoText(longText());
    moveCaretToEnd(w);
    // Drops what connecting logged, so that the blocks compared below are those fetched by the
    // double click alone.
    f.emulator.clearLog();

    doubleClickZone(w, 11);

    QCOMPARE(w.controller().currentZone(), 11);
    std::vector<int> expectedBlocks;
    // A zone starts at block 25 times its index, here 11 * 25 = 275, and a read fetches 16 blocks,
    // 275 to 290. Comparing the whole list also rules out repeated, missing or reordered blocks.
    for (int block = 275; block <= 290; ++block) {
        expectedBlocks.push_back(block);
    }
    QCOMPARE(fetchedBlocks(f.emulator), expectedBlocks);
    const std::vector<std::uint16_t> words = zoneWords(f.emulator, 11);
    // The expected text is decoded from the cassette in the same view the checkbox selects, so the
    // row with all frames checks that the checkbox reaches the decoder.
    QCOMPARE(w.memoLines(), decodeZone(words, kZoneFrames, 0,
                                       allFrames ? DecodeView::AllFrames : DecodeView::Sentences));
    QVERIFY(caretAtStartOfText(w));
    QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.mtext));
    QVERIFY(f.dialogs.messages().empty());
}

void ZoneCommandsTest::failedReadKeepsTheTextAndShowsItFromTheTop() {
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    // The zone has to be selected before the text is set, because a click on a row clears the text
    // area.
    selectZone(w, 2);
    w.setMemoText(longText());
    moveCaretToEnd(w);
    // Confirms that the text really scrolled; without this, the check for the top position could
    // pass with nothing having moved.
    QVERIFY(w.mtext->verticalScrollBar()->value() > 0);
    f.emulator.unplug();

    w.btnKrd->click();

    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("NO LINK with USB "));
    QCOMPARE(w.memoText(), longText());
    QVERIFY(caretAtStartOfText(w));
}

// The name of a loaded file is offered for one write only. The first write uses it up, and the
// second, to another zone, has to fall back on the name that zone already has in the catalog.
void ZoneCommandsTest::writeOffersTheLoadedFileNameOnceThenTheZonesOwnName() {
    WindowFixture f;
    ZoneNames names;
    names[3] = "OLD NAME";
    writeCatalogToCassette(f.emulator, names);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("VAL12.TXT"));
    writeFileBytes(file, joinTextLines(sample(11).lines));

    selectZone(w, 2);
    f.dialogs.answerOpen(file);
    w.btnKload->click();
    waitUntilIdle(w);
    f.dialogs.answerInput(QStringLiteral("VAL12"));  // Enter on the name offered
    w.btnKwr->click();
    waitUntilIdle(w);

    // The offered name is the file name without its extension: VAL12.TXT becomes VAL12.
    QCOMPARE(f.dialogs.inputs().at(0).preset, QStringLiteral("VAL12"));
    QCOMPARE(nameOf(f.window(), 2), QStringLiteral("VAL12"));
    // The completed write forgets the chosen file; if it did not, the write to zone 3 below would
    // offer VAL12 again.
    QVERIFY(w.controller().chosenFile().empty());

    // No file chosen since: the next write offers the zone's own name, and Cancel keeps it.
    // Yes: over the program named OLD NAME.
    writeZone(f, 3, joinTextLines(sample(11).lines), {Answer::yes(), Answer::cancelName()});

    QCOMPARE(f.dialogs.inputs().at(1).preset, QStringLiteral("OLD NAME"));
    QCOMPARE(nameOf(f.window(), 3), QStringLiteral("OLD NAME"));
    QCOMPARE(nameOf(f.window(), 2), QStringLiteral("VAL12"));
    const ZoneNames onCassette = readCatalogFromCassette(f.emulator);
    QCOMPARE(onCassette[3], std::string("OLD NAME"));
    QCOMPARE(onCassette[2], std::string("VAL12"));
    QCOMPARE(w.memoLines().back(), kOk);
}

void ZoneCommandsTest::unparsableTextIsMarkedAndNothingIsWritten() {
    WindowFixture f;
    ZoneNames names;
    names[1] = "KEEP";
    writeCatalogToCassette(f.emulator, names);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    selectZone(w, 1);
    // Sets the file name as if a file had been opened, to check further down that a refused write
    // does not use it up.
    w.OpenD.fileName = QStringLiteral("VAL12.TXT");
    w.setMemoText("x2000.5 z7\r\n");
    f.emulator.clearLog();

    w.btnKwr->click();

    waitUntilIdle(w);

    // The typed line stays as it was, and the parser's complaint is added below it in capitals,
    // followed by the line that says nothing was saved.
    const std::vector<std::string> expected{"x2000.5 z7", "%???? X2000.5 Z7",
                                            "%SAVE is not possible!!!"};
    QCOMPARE(w.memoLines(), expected);
    QCOMPARE(w.mtextTag, 1);
    QVERIFY(f.emulator.committedBlocks().empty());
    QVERIFY(f.dialogs.inputs().empty());
    QCOMPARE(nameOf(f.window(), 1), QStringLiteral("KEEP"));
    QCOMPARE(w.OpenD.fileName, QStringLiteral("VAL12.TXT"));
}

void ZoneCommandsTest::writeAsksWarningsThenOverwriteThenName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("zoneNamed");
    QTest::addColumn<QList<bool>>("yesNo");  // the answers to the questions, in order
    // The start of each box shown, in order; a name box is answered with "NEW".
    QTest::addColumn<QStringList>("boxes");
    // These are only the beginnings of the expected boxes, matched with startsWith. The word
    // before the colon gives the kind of box, which the test also uses to tell a completed write
    // from a declined one.
    const QString warnings = QStringLiteral("question: The text has 1 warning");
    const QString overwrite = QStringLiteral("question: Zone 103 holds the program \"OLD\"");
    const QString erase = QStringLiteral("question: The text is empty: writing it erases zone 103");
    const QString name = QStringLiteral("input: Name of the program written to zone 103");
    const QString plain = QStringLiteral("N1 X100\n");
    // Earns exactly one warning, because T1 and S800 are written without a space between them.
    const QString warned = QStringLiteral(" N1 T1S800\n");
    QTest::newRow("plain text, unnamed zone")
        << plain << false << QList<bool>{} << QStringList{name};
    QTest::newRow("warned text, unnamed zone")
        << warned << false << QList<bool>{true} << QStringList{warnings, name};
    QTest::newRow("plain text over a named zone")
        << plain << true << QList<bool>{true} << QStringList{overwrite, name};
    QTest::newRow("warned text over a named zone")
        << warned << true << QList<bool>{true, true} << QStringList{warnings, overwrite, name};
    QTest::newRow("warned text over a named zone, overwrite declined")
        << warned << true << QList<bool>{true, false} << QStringList{warnings, overwrite};
    QTest::newRow("warned text over a named zone, warnings declined")
        << warned << true << QList<bool>{false} << QStringList{warnings};
    // For empty text the question about erasing takes the place of the overwrite question, so the
    // operator answers once and not twice.
    QTest::newRow("empty text over a named zone")
        << QString() << true << QList<bool>{true} << QStringList{erase, name};
}

// The zone write asks in one order: whether to write text with warnings, then whether to destroy
// what the zone holds, and only once the zone is written, its name. A "no" ends the questions with
// nothing written.
void ZoneCommandsTest::writeAsksWarningsThenOverwriteThenName() {
    QFETCH(QString, text);
    QFETCH(bool, zoneNamed);
    QFETCH(QList<bool>, yesNo);
    QFETCH(QStringList, boxes);
    WindowFixture f;
    ZoneNames names;
    if (zoneNamed) {
        names[2] = "OLD";
    }
    writeCatalogToCassette(f.emulator, names);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    selectZone(w, 2);
    w.mtext->setPlainText(text);
    f.dialogs.clearRecords();
    f.emulator.clearLog();
    for (const bool yes : yesNo) {
        f.dialogs.answerYesNo(yes);
    }
    // The name is asked for only after the zone is written, so a row whose last box is an input
    // box is one where the write went through. The checks on committed blocks and on the catalog
    // rest on this.
    const bool named = boxes.last().startsWith(QStringLiteral("input: "));
    if (named) {
        f.dialogs.answerInput(QStringLiteral("NEW"));
    }

    post(clickOn(w.btnKwr));
    // The click is only posted, so the window may still be idle at this point. Waiting for the
    // first box, which every row produces, keeps waitUntilIdle() from returning before the command
    // has begun.
    QTRY_VERIFY(!f.dialogs.log().empty());
    waitUntilIdle(w);

    const std::vector<QString> shownBoxes = f.dialogs.sequence();
    // A mismatch here leaves the test at once, which keeps the indexing in the loop below within
    // bounds.
    QCOMPARE(shownBoxes.size(), static_cast<std::size_t>(boxes.size()));
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QVERIFY2(shownBoxes[static_cast<std::size_t>(i)].startsWith(boxes[i]),
                 qPrintable(shownBoxes[static_cast<std::size_t>(i)]));
    }
    QCOMPARE(f.emulator.committedBlocks().empty(), !named);
    QCOMPARE(readCatalogFromCassette(f.emulator)[2],
             std::string(named ? "NEW" : (zoneNamed ? "OLD" : "")));
    QCOMPARE(nameOf(f.window(), 2), named ? QStringLiteral("NEW") : QString::fromLatin1(names[2]));
}

void ZoneCommandsTest::textWithWarningsAsksBeforeTheWrite_data() {
    QTest::addColumn<bool>("writeAllTheSame");
    QTest::newRow("go back") << false;
    QTest::newRow("write all the same") << true;
}

// Text that parses, but not as it reads, is written only when the operator says so; going back
// leaves the text, the zone and the catalog untouched.
void ZoneCommandsTest::textWithWarningsAsksBeforeTheWrite() {
    QFETCH(bool, writeAllTheSame);
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    w.btnLangClick();  // the question in Russian
    selectZone(w, 2);
    // Gives 1 + 2 + 1 + 1 = 5 warnings. The space before the comment takes up frame 1 as an empty
    // frame, so T1S800 lands in frame 2 although its line says N1, and the N2 after it is also
    // already passed. The other two are T1S800 without a space and the # standing alone.
    const std::string text = "N0 T1 (ROUGH)\r\nN1 T1S800\r\nN2 # X2000\r\n";
    w.setMemoText(text);
    f.emulator.clearLog();
    f.dialogs.answerYesNo(writeAllTheSame);
    // The name is queued only when the write will go ahead; otherwise it would remain unused and
    // fail the check at the end of the test.
    if (writeAllTheSame) {
        f.dialogs.answerInput(QStringLiteral("SLIPS"));
    }

    // The click as the platform delivers it; the question comes before any work starts.
    post(clickOn(w.btnKwr));
    QTRY_COMPARE(f.dialogs.questions().size(), std::size_t{1});
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    const QString question = f.dialogs.questions()[0].text;
    QVERIFY2(question.startsWith(QStringLiteral("В тексте 5 предупреждений (пробел перед "
                                                "комментарием: 1, номер уже пройденного кадра: 2, "
                                                "слова без пробела: 1, отдельно стоящий признак: "
                                                "1).")),
             qPrintable(question));
    if (writeAllTheSame) {
        QCOMPARE(w.memoLines().back(), kOk);
        // Word 2 is the first word of frame 1 and word 4 the first of frame 2, which shows the
        // shift that the warnings announce.
        QCOMPARE(zoneWords(f.emulator, 2)[2], std::uint16_t{0x8000});  // the space's empty frame
        QCOMPARE(zoneWords(f.emulator, 2)[4], std::uint16_t{0x8701});  // T1S800, one P frame
    } else {
        QCOMPARE(w.memoLines(),
                 (std::vector<std::string>{"N0 T1 (ROUGH)", "N1 T1S800", "N2 # X2000"}));
        QVERIFY(f.emulator.committedBlocks().empty());
        QVERIFY(f.dialogs.inputs().empty());
    }
    // An answer left in the queue would mean that an expected box never appeared.
    QCOMPARE(f.dialogs.unusedAnswers(), 0);
}

// A zone whose sentence ends in an empty frame: the sentence view says so in a line of its own,
// and writing that text back asks first; the all-frames view of it writes back as it was.
void ZoneCommandsTest::inexactSentenceViewReadSaysSoAndItsWriteAsks() {
    WindowFixture f;
    writeProgramToZone(f.emulator, 0, {"N0 T1 (ROUGH)", "N5 P100 (END)"});
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    w.btnLangClick();  // the question in Russian
    readZone(w, 0);
    const std::vector<std::string> read = textLines(w);
    QVERIFY(read.size() > 2);
    QCOMPARE(shown(read[1]), QStringLiteral("%! sentence view: writing this text back changes "
                                            "frame 0 and 1 more; read with ALL kadr (Все кадры) "
                                            "checked to edit them"));

    // Declining leaves the zone as it was, so the second half of the test can read the same
    // program again in the other view.
    f.dialogs.answerYesNo(false);
    w.btnKwr->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    QVERIFY(
        f.dialogs.questions()[0].text.contains(QStringLiteral("неточный вид предложениями: 1")));

    // The all-frames view has nothing to add, and its text goes back without a question.
    const std::vector<std::uint16_t> before = zoneWords(f.emulator, 0);
    // The checkbox is followed by a fresh read, which replaces the sentence text with the
    // all-frames text before it is written back.
    w.view_pusto->setChecked(true);
    w.btnKrd->click();
    waitUntilIdle(w);
    QVERIFY(w.memoLines()[1].starts_with(" N0"));
    f.dialogs.answerInput(QStringLiteral("SAME"));
    w.btnKwr->click();
    waitUntilIdle(w);
    // Still one question in total, the one declined earlier, so the all-frames text was written
    // without a warning.
    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    const std::vector<std::uint16_t> after = zoneWords(f.emulator, 0);
    QVERIFY(std::equal(before.begin(), before.begin() + 2000, after.begin()));
    QCOMPARE(f.dialogs.unusedAnswers(), 0);
}

void ZoneCommandsTest::linkFailureBeforeTheWriteStopsBeforeParsing_data() {
    QTest::addColumn<bool>("unplug");
    QTest::addColumn<QString>("message");
    QTest::newRow("adapter unplugged") << true << QStringLiteral("NO LINK with USB ");
    QTest::newRow("cassette pulled out") << false << QStringLiteral(" NO ZMU ");
}

// The link and the cassette are checked before the text is looked at. The text would earn a mark
// if parsed, so finding it unchanged proves that the command stopped earlier.
void ZoneCommandsTest::linkFailureBeforeTheWriteStopsBeforeParsing() {
    QFETCH(bool, unplug);
    QFETCH(QString, message);
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    // Text that would be marked if it were parsed.
    w.setMemoText("X2000.5\r\n");
    const std::string before = w.memoText();
    if (unplug) {
        f.emulator.unplug();
    } else {
        f.emulator.removeCassette();
    }
    f.emulator.clearLog();

    w.btnKwr->click();

    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].text, message);
    QCOMPARE(w.memoText(), before);
    QVERIFY(f.emulator.committedBlocks().empty());
    QVERIFY(f.dialogs.inputs().empty());
}

void ZoneCommandsTest::writeErrorOnTheThirdBlockStopsTheWrite() {
    WindowFixture f;
    ZoneNames names;
    names[5] = "OLD";
    writeCatalogToCassette(f.emulator, names);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    selectZone(w, 5);
    w.setMemoText(joinTextLines(sample(0).lines));
    w.OpenD.fileName = QStringLiteral("VAL12.TXT");
    // Zone 5 starts at block 5 * 25 = 125, so the failure hits block 127 and only 125 and 126 are
    // committed.
    f.emulator.failWriteAtBlock(zoneFirstBlock(5) + 2);
    f.emulator.clearLog();
    f.dialogs.answerYesNo(true);  // over the program named OLD

    w.btnKwr->click();

    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("WRITE ERROR"));
    const std::vector<std::uint16_t> committed(f.emulator.committedBlocks().begin(),
                                               f.emulator.committedBlocks().end());
    QCOMPARE(committed, (std::vector<std::uint16_t>{125, 126}));
    // The name box comes after a complete write, so after a failed one it must not appear, and
    // both the old name and the chosen file name stay in place.
    QVERIFY(f.dialogs.inputs().empty());
    QCOMPARE(nameOf(f.window(), 5), QStringLiteral("OLD"));
    QCOMPARE(readCatalogFromCassette(f.emulator)[5], std::string("OLD"));
    QCOMPARE(w.OpenD.fileName, QStringLiteral("VAL12.TXT"));
    QVERIFY(w.memoLines().back() != kOk);
}

void ZoneCommandsTest::badFrameNumberShowsTheConversionMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::newRow("alone") << QStringLiteral("X1\r\nN1A X5\r\n")
                           << QStringList{QStringLiteral("X1"), QStringLiteral("N1A X5")};
    // The first line is marked before the second stops the parse, so its mark remains below the
    // text. The line about saving not being possible does not follow, because the command ends
    // with the message box instead.
    QTest::newRow("after a marked line")
        << QStringLiteral("X2000.5\r\nN1A\r\n")
        << QStringList{QStringLiteral("X2000.5"), QStringLiteral("N1A"),
                       QStringLiteral("%???? X2000.5")};
}

void ZoneCommandsTest::badFrameNumberShowsTheConversionMessage() {
    QFETCH(QString, text);
    QFETCH(QStringList, expectedLines);
    WindowFixture f;
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    w.setMemoText(text.toStdString());
    f.emulator.clearLog();

    w.btnKwr->click();

    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Error);
    QCOMPARE(f.dialogs.messages()[0].caption, w.applicationTitle());
    // The number is quoted with a zero in front: N1A is reported as '01A'.
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("'01A' is not a valid integer value"));
    std::vector<std::string> expected;
    for (const QString& line : expectedLines) {
        expected.push_back(line.toStdString());
    }
    QCOMPARE(w.memoLines(), expected);
    QVERIFY(f.emulator.committedBlocks().empty());
    QVERIFY(f.dialogs.inputs().empty());
    // The failed conversion must still end the command, or the window would go on counting as
    // busy.
    QVERIFY(!w.commandRunning());
}

void ZoneCommandsTest::clickingARowMakesItsZoneCurrentAndClearsTheText() {
    WindowFixture f;
    ZoneNames names;
    names[6] = "A<b>&c";
    writeCatalogToCassette(f.emulator, names);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();

    // The second pass clicks a row that is already selected, where the selection does not change,
    // yet the text must be cleared all the same.
    for (int click = 0; click < 2; ++click) {  // also the row already selected
        w.setMemoText("unsaved edits\r\n");
        selectZone(w, 6);
        QCOMPARE(w.controller().currentZone(), 6);
        QVERIFY(w.memoText().empty());
    }
    // The name is shown as typed, never taken for markup.
    QTextDocument tooltip;
    // The tooltip is rendered as rich text and read back as plain text, so an unescaped <b> would
    // vanish from the result and fail the comparison.
    tooltip.setHtml(w.TAB->toolTip());
    QCOMPARE(tooltip.toPlainText(), QStringLiteral("A<b>&c"));

    // Zone 79 has no name, so its tooltip must be empty and not keep the one from zone 6.
    selectZone(w, 79);
    QCOMPARE(w.controller().currentZone(), 79);
    QVERIFY(w.TAB->toolTip().isEmpty());
}

void ZoneCommandsTest::selectCellTakesTheRowStillSelected() {
    WindowFixture f;
    ZoneNames names;
    names[2] = "TWO";
    names[8] = "NINE";
    writeCatalogToCassette(f.emulator, names);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    // Zone 2 is selected before the watcher is installed; otherwise this press would be the one
    // recorded.
    selectZone(w, 2);
    // What the press decided, seen after the window's handling of it and before the list moves.
    PressWatch watch(w);

    selectZone(w, 8);

    QVERIFY(watch.seen);
    // During the press on row 8 the list still has row 2 selected, so the window takes zone 2 and
    // its tooltip. Zone 8 takes over only once the click has moved the selection.
    QCOMPARE(watch.zone, 2);
    QCOMPARE(watch.tooltip, Qt::convertFromPlainText(QStringLiteral("TWO")));
    // Then the click on the row that moved makes its zone current.
    QCOMPARE(w.controller().currentZone(), 8);
    QCOMPARE(w.TAB->toolTip(), Qt::convertFromPlainText(QStringLiteral("NINE")));
}

}  // namespace zmu::test

// Supplies main(), which creates the application object and runs the test slots. The .moc file has
// to be included after it because a class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(zmu::test::ZoneCommandsTest)
#include "zone_commands_test.moc"
