// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as it opens, its two caption sets, its layout, closing, and the rule that one
// command runs at a time.
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

#include "app/command_text.h"
#include "app/program_icon.h"
#include "codec/help_text.h"
#include "session/demo_cassette.h"

using namespace zmu;
using namespace zmu::test;

namespace {

// What a tooltip shows on screen.
QString shownTooltip(const QString& tooltip) {
    // Plain text is returned untouched, because setHtml would collapse runs of spaces and read a
    // stray "<" as markup. Rich text is rendered first, so an escaped "&lt;b&gt;" comes back as
    // the characters "<b>", which is what the user reads.
    if (!Qt::mightBeRichText(tooltip)) {
        return tooltip;
    }
    QTextDocument document;
    document.setHtml(tooltip);
    return document.toPlainText();
}

// One complete caption set. The buttons are pointers to members of TForm1, so the constants below
// can be built before a window exists and applied to whichever window a test has open. The texts
// are bare pointers and must point at string literals, or at something else that outlives the
// constant.
struct CaptionExpectation {
    const char* window;
    std::vector<std::pair<QPushButton * TForm1::*, const char*>> buttons;
    const char* viewPusto;
    const char* zoneHeading;
    const char* programHeading;
};

// Compares the whole window with one caption set. A failing QCOMPARE returns from this helper
// alone: the test is marked as failed, but the caller carries on with its next line. Blanks at
// either end of a caption count in the comparison.
void checkCaptions(TForm1& window, const CaptionExpectation& expected) {
    QCOMPARE(window.windowTitle(), QString::fromUtf8(expected.window));
    QCOMPARE(window.applicationTitle(), QString::fromUtf8(expected.window));
    for (const auto& [button, caption] : expected.buttons) {
        QCOMPARE((window.*button)->text(), QString::fromUtf8(caption));
    }
    QCOMPARE(window.view_pusto->text(), QString::fromUtf8(expected.viewPusto));
    // The headings exist twice, in row 0 of the table itself and in its horizontal header, and a
    // language switch has to change both. Because row 0 is taken, zone n stands in row n + 1.
    QCOMPARE(window.TAB->item(0, 0)->text(), QString::fromUtf8(expected.zoneHeading));
    QCOMPARE(window.TAB->item(0, 1)->text(), QString::fromUtf8(expected.programHeading));
    QCOMPARE(window.TAB->horizontalHeaderItem(0)->text(), QString::fromUtf8(expected.zoneHeading));
    QCOMPARE(window.TAB->horizontalHeaderItem(1)->text(),
             QString::fromUtf8(expected.programHeading));
    // These widths hold for a window at its opening size. After widening, the second column is
    // larger (see layoutKeepsTheCommandPanelWhenResized), so this helper does not suit a resized
    // window.
    QCOMPARE(window.TAB->columnWidth(0), 55);
    QCOMPARE(window.TAB->columnWidth(1), 225);
    // The captions that never switch.
    QCOMPARE(window.usbOn->text(), QStringLiteral("USB"));
    QCOMPARE(window.zmuOn->text(), QStringLiteral("ZMU"));
    QCOMPARE(window.btnLang->text(), QStringLiteral("btnLang"));
}

// The blanks inside the quotes are part of the expected captions and must match exactly; trimming
// them here makes the comparison fail.
const CaptionExpectation kEnglish{"  Z M U",
                                  {{&TForm1::btnALLclea, "Format ZMU    "},
                                   {&TForm1::btnALLrd, "Save ALL ZMU "},
                                   {&TForm1::btnALLwr, "Load ALL ZMU "},
                                   {&TForm1::btnKload, "Read from File   "},
                                   {&TForm1::btnKrd, "Read from ZONE"},
                                   {&TForm1::btnKsave, "Write to File      "},
                                   {&TForm1::btnKwr, "Write to ZONE   "},
                                   {&TForm1::exit, "EXIT"}},
                                  "ALL kadr",
                                  " ZONE",
                                  "         TEX. PROGRAMM"};

// The Russian counterpart with the same eight buttons. The literals are read as UTF-8, so the file
// has to be saved in that encoding.
const CaptionExpectation kRussian{" З М У",
                                  {{&TForm1::btnALLclea, "Очистить ЗМУ  "},
                                   {&TForm1::btnALLrd, "Создать Образ "},
                                   {&TForm1::btnALLwr, "Записать Образ"},
                                   {&TForm1::btnKload, "Считать из файла"},
                                   {&TForm1::btnKrd, "Прочитать из ЗМУ"},
                                   {&TForm1::btnKsave, "Записать в файл "},
                                   {&TForm1::btnKwr, "Записать в ЗМУ  "},
                                   {&TForm1::exit, "ВЫХОД"}},
                                  "Все кадры",
                                  "ЗАПИСЬ",
                                  "         ТЕХ. ПРОГРАММА"};

}  // namespace

// QtTest runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. Each test builds its own WindowFixture, so
// neither emulator state nor scripted answers pass from one test to the next.
class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    void opensInEnglishWithTheHelpText();
    void controlsCarryTheirNames();
    void tabKeyVisitsTheControlsInOrder();
    void dialogsStartInTheProgramFolder();
    void languageButtonSwitchesBothWays();
    void languageSwitchLeavesNamesAndTextAlone();
    void layoutKeepsTheCommandPanelWhenResized();
    void everyRowShowsItsWholeNameAsTooltip();
    void iconIsBuiltIntoTheProgram();
    void progressBarIsEmptyAfterEveryCommand_data();
    void progressBarIsEmptyAfterEveryCommand();
    void typingInTheZoneListChangesNoCell();
    void everyCloseRoadStopsTheTimerAndClosesTheHandle_data();
    void everyCloseRoadStopsTheTimerAndClosesTheHandle();
    void windowOpensAndClosesWithoutAdapterOrLibrary();
    void closeDuringATransferWaitsForIt_data();
    void closeDuringATransferWaitsForIt();
    void noSecondCommandWhileOneRuns();
    void selectionDoesNotMoveWhileACommandRuns();
    void exceptionInACommandIsShownAndTheProgramGoesOn_data();
    void exceptionInACommandIsShownAndTheProgramGoesOn();
    void zoneListEventsReachTheirHandlers();
    void linkTimerDrivesTheMonitor();
    void memoLinesAndTextFollowTheLineEnds();
    void appendedLinesStartOnTheirOwnLine();
};

void WindowTest::opensInEnglishWithTheHelpText() {
    // The timer is left running here, since its state after start-up is one of the things checked
    // below. Tests that need exact control over ticks use the default fixture and call tick()
    // themselves.
    WindowFixture fixture({.stopLinkTimer = false});
    TForm1& window = fixture.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    checkCaptions(window, kEnglish);
    QCOMPARE(window.langFlag(), TextLanguage::English);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        // Zones count from 0 in the code and from 101 on screen: zone 0 is labelled 101 and zone 4
        // is labelled 105.
        QCOMPARE(labelOf(window, zone), QString::number(zone + 101));
        QVERIFY(nameOf(window, zone).isEmpty());
    }
    // The heading row is included in this count, which is why the selection below can be zone 0
    // while the table's own row 0 holds headings.
    QCOMPARE(window.TAB->rowCount(), 81);
    QCOMPARE(selectedZone(window), 0);
    QCOMPARE(window.controller().currentZone(), 0);

    // The size is in bytes of the code page and includes the CR LF that memoText puts after each
    // line. An edit to the help text changes this number and perhaps the line count below, so both
    // have to be updated with it.
    QCOMPARE(window.memoText().size(), std::size_t{4011});
    QVERIFY(window.memoText() == helpText());
    QCOMPARE(window.memoLines().size(), std::size_t{118});
    // The maximum is checked first because a text that fits would leave the bar at 0 anyway. Here
    // the text is longer than the view and is still shown from its beginning.
    QVERIFY(window.mtext->verticalScrollBar()->maximum() > 0);
    QCOMPARE(window.mtext->verticalScrollBar()->value(), 0);

    QVERIFY(window.Timer1->isActive());
    QCOMPARE(window.Timer1->interval(), 500);
    QVERIFY(!window.view_pusto->isChecked());
    QCOMPARE(window.ProgressBar1->minimum(), 0);
    QCOMPARE(window.ProgressBar1->maximum(), 10);
    // The two hints are Russian even though the window opens in English; they do not belong to the
    // caption sets.
    QCOMPARE(shownTooltip(window.view_pusto->toolTip()), QStringLiteral("Показывать пустые кадры"));
    QCOMPARE(shownTooltip(window.mtext->toolTip()),
             QStringLiteral("В данном окне доступны все операции редактирования"));
    // The list's own hint shows the name of the current zone, and no zone has a name before a
    // catalog has been read.
    QVERIFY(window.TAB->toolTip().isEmpty());
    // No tick has run: the indicators have the panel's colour.
    QCOMPARE(fixture.usbColour(), fixture.panelColour());
    QCOMPARE(fixture.zmuColour(), fixture.panelColour());
}

void WindowTest::controlsCarryTheirNames() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    // The window comes first and is a special case in the loop below, because it is not its own
    // child.
    const std::vector<std::pair<QObject*, const char*>> controls{
        {&window, "Form1"},
        {window.PanelUPR, "PanelUPR"},
        {window.TAB, "TAB"},
        {window.PanelBot, "PanelBot"},
        {window.btnKrd, "btnKrd"},
        {window.btnKsave, "btnKsave"},
        {window.btnKload, "btnKload"},
        {window.btnKwr, "btnKwr"},
        {window.Timer1, "Timer1"},
        {window.mtext, "mtext"},
        {window.btnALLrd, "btnALLrd"},
        {window.btnALLwr, "btnALLwr"},
        {window.btnALLclea, "btnALLclea"},
        {window.ProgressBar1, "ProgressBar1"},
        {window.view_pusto, "view_pusto"},
        {window.exit, "exit"},
        {window.usbOn, "usbOn"},
        {window.zmuOn, "zmuOn"},
        {window.btnLang, "btnLang"},
    };
    for (const auto& [control, name] : controls) {
        // The null check has to come before objectName(), and the message names the member that
        // was not created.
        QVERIFY2(control != nullptr, name);
        QCOMPARE(control->objectName(), QString::fromLatin1(name));
        // findChild searches the whole tree below the window, so a control inside a panel is found
        // as well. Comparing the pointer proves that the name leads to this very control and not
        // to another one bearing the same name.
        QCOMPARE(
            window.findChild<QObject*>(QString::fromLatin1(name)) == control || control == &window,
            true);
    }
}

void WindowTest::tabKeyVisitsTheControlsInOrder() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The indicators and the progress bar are absent because Tab is expected to pass them by. No
    // Tab is sent once mtext is reached, so the order says nothing about leaving the text area.
    const std::vector<QWidget*> order{window.TAB,      window.btnKrd,     window.btnKsave,
                                      window.btnKload, window.btnKwr,     window.btnALLrd,
                                      window.btnALLwr, window.btnALLclea, window.view_pusto,
                                      window.exit,     window.btnLang,    window.mtext};
    window.TAB->setFocus();
    // Focus may arrive some time after the window is exposed. Without this wait focusWidget()
    // could still be null when the first key is sent.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.TAB));
    for (std::size_t i = 1; i < order.size(); ++i) {
        // The key goes to whichever widget has the focus now, so each step starts where the last
        // one ended. A QTableWidget normally uses Tab to move between cells; the first step passes
        // only if the zone list leaves the key to the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order[i]);
    }
}

// The dialogs open in the folder the program starts them in (the one used last, or the home
// folder). Each kind of file remembers its own last file and folder: the image dialogs ("Compare
// with image…", Load ALL ZMU) offer the last image under the image filter, the text dialogs
// ("Compare text with file…", Load from file) the last text; both are kept for the next run.
void WindowTest::dialogsStartInTheProgramFolder() {
    WindowFixture fixture;
    QVERIFY(fixture.connect());
    TForm1& window = fixture.window();
    // Before a file has been chosen, the open and the save state are alike: program folder, text
    // filter, no file name.
    for (const FileDialogState* state : {&window.OpenD, &window.SaveD}) {
        QCOMPARE(state->initialDir, fixture.programDir());
        QCOMPARE(state->filter, QStringLiteral("Файл НЦ31 (*.TXT)|*.TXT"));
        QCOMPARE(state->defaultExt, QStringLiteral(".txt"));
        QVERIFY(state->fileName.isEmpty());
    }

    // Two separate folders, so that a text folder offered to an image dialog, or the reverse,
    // shows up as a wrong path.
    QTemporaryDir texts;
    QTemporaryDir images;
    const QString textFile = texts.filePath(QStringLiteral("A.TXT"));
    const QString imageFile = images.filePath(QStringLiteral("B.zmu"));
    window.setMemoText("X100\r\n");
    // The answer is scripted before the click, because the command asks for the file while it
    // runs. waitUntilIdle then lets the command finish before the next one is started; a command
    // begun too early would be ignored.
    fixture.dialogs.answerSave(textFile);
    window.btnKsave->click();
    waitUntilIdle(window);
    fixture.dialogs.answerSave(imageFile);
    window.btnALLrd->click();
    waitUntilIdle(window);
    // Counted after both saves, so that whatever is stored from here on can only come from the
    // cancelled dialogs.
    const std::size_t keptBefore = fixture.keptSettings.size();

    // Each dialog cancelled: a cancelled dialog changes nothing.
    fixture.dialogs.cancelOpen();
    window.actCompareImage->trigger();
    waitUntilIdle(window);
    // Load ALL ZMU also puts a yes/no question. The scripted Yes lets it get as far as its open
    // dialog, which is one of the four calls counted below.
    fixture.dialogs.answerYesNo(true);
    fixture.dialogs.cancelOpen();
    window.btnALLwr->click();
    waitUntilIdle(window);
    fixture.dialogs.cancelOpen();
    window.actCompareFile->trigger();
    waitUntilIdle(window);
    fixture.dialogs.cancelOpen();
    window.btnKload->click();
    waitUntilIdle(window);
    QCOMPARE(fixture.keptSettings.size(), keptBefore);

    const std::vector<ScriptedDialogs::FileDialogCall> opens = fixture.dialogs.openCalls();
    QCOMPARE(opens.size(), std::size_t{4});
    for (std::size_t i = 0; i < opens.size(); ++i) {
        // The calls are recorded in the order they were made: 0 and 1 are the two image dialogs, 2
        // and 3 the two text dialogs.
        const bool image = i < 2;
        const FileDialogState& offered = opens[i].state;
        QCOMPARE(offered.fileName, image ? imageFile : textFile);
        QCOMPARE(offered.initialDir, image ? images.path() : texts.path());
        QCOMPARE(offered.filter, image ? imageFileFilter() : textFileFilter());
        QCOMPARE(offered.defaultExt, image ? QStringLiteral(".zmu") : QStringLiteral(".txt"));
    }

    // The next run starts where this one left off.
    QVERIFY(!fixture.keptSettings.empty());
    // The last stored settings came from saving the image, yet they must still hold the text file
    // saved before it: storing one kind must not drop the other.
    const WindowSettings kept = fixture.keptSettings.back();
    QCOMPARE(kept.programText.file, textFile);
    QCOMPARE(kept.programText.folder, texts.path());
    QCOMPARE(kept.cassetteImage.file, imageFile);
    QCOMPARE(kept.cassetteImage.folder, images.path());
    // A second window built on the fixture's emulator, dialogs and clocks, but started with the
    // kept settings. It is declared after the fixture and so is destroyed before the objects it
    // was given.
    TForm1 nextRun(WindowEnvironment{fixture.emulator, fixture.dialogs, fixture.appClock,
                                     fixture.linkClock, kept});
    // Stopped at once, so that ticks of this second window do not reach the emulator it shares
    // with the first.
    nextRun.Timer1->stop();
    // Clears the calls made by the first window, so that openCalls().at(0) below is the first
    // dialog of the next run.
    fixture.dialogs.clearRecords();
    fixture.dialogs.cancelOpen();
    nextRun.actCompareImage->trigger();
    waitUntilIdle(nextRun);
    QCOMPARE(fixture.dialogs.openCalls().at(0).state.fileName, imageFile);
}

void WindowTest::languageButtonSwitchesBothWays() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    // One click leads to Russian and the next back to English. The second full check shows that
    // each caption changed on the way out is also restored.
    window.btnLang->click();
    checkCaptions(window, kRussian);
    QCOMPARE(window.langFlag(), TextLanguage::Russian);
    window.btnLang->click();
    checkCaptions(window, kEnglish);
    QCOMPARE(window.langFlag(), TextLanguage::English);
}

void WindowTest::languageSwitchLeavesNamesAndTextAlone() {
    WindowFixture fixture;
    loadDemoCassette(fixture.emulator);
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    // A snapshot of the names as displayed, taken before the switch. The check after it makes sure
    // the names were really read from the cassette; otherwise empty names would be compared with
    // empty names.
    const ZoneNames names = fixture.shownNames();
    QCOMPARE(nameOf(window, 0), shown(samplePrograms().front().name));
    window.setMemoText(cp("N1 X5\r\n"));
    // A marker the program would not set itself: if the language switch wrote to the list's hint,
    // the marker would be gone.
    window.TAB->setToolTip(QStringLiteral("tip"));

    window.btnLang->click();
    QVERIFY(fixture.shownNames() == names);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        QCOMPARE(labelOf(window, zone), QString::number(zone + 101));
    }
    QVERIFY(window.memoText() == cp("N1 X5\r\n"));
    QCOMPARE(window.TAB->toolTip(), QStringLiteral("tip"));
    QCOMPARE(selectedZone(window), 0);
}

void WindowTest::layoutKeepsTheCommandPanelWhenResized() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(649, 611));

    // geometry() is relative to the parent widget, so these rectangles stay the same although the
    // command panel moves down when the window grows taller.
    const std::vector<std::pair<QWidget*, QRect>> placed{
        {window.btnKrd, {10, 27, 125, 25}},       {window.btnKsave, {10, 65, 125, 25}},
        {window.btnKload, {10, 105, 125, 25}},    {window.btnKwr, {10, 145, 125, 25}},
        {window.btnALLrd, {176, 65, 125, 25}},    {window.btnALLwr, {176, 105, 125, 25}},
        {window.btnALLclea, {176, 145, 125, 25}}, {window.ProgressBar1, {3, 239, 303, 9}},
        {window.view_pusto, {177, 32, 110, 17}},  {window.exit, {234, 202, 69, 29}},
        {window.usbOn, {10, 210, 29, 22}},        {window.zmuOn, {50, 210, 28, 22}},
        {window.btnLang, {294, 4, 10, 10}},
    };
    // A wider window gives half of what it gains to the zone list's names column.
    const auto checkLayout = [&](QSize client) {
        // Integer division leaves an odd pixel to the text area. At 900 x 760 the gain is 251 / 2
        // = 125: the left panel is 311 + 125 = 436 wide, the text area 900 - 436 = 464, and the
        // names column 350. The zone list is 760 - 2 - 251 = 507 high and starts at 1, so the
        // command panel begins at 508.
        const int gain = (client.width() - 649) / 2;
        QCOMPARE(window.PanelUPR->geometry(), QRect(0, 0, 311 + gain, client.height()));
        QCOMPARE(window.TAB->geometry(), QRect(1, 1, 309 + gain, client.height() - 2 - 251));
        QCOMPARE(window.TAB->columnWidth(0), 55);
        QCOMPARE(window.TAB->columnWidth(1), 225 + gain);
        QCOMPARE(window.PanelBot->geometry(), QRect(1, client.height() - 1 - 251, 309 + gain, 251));
        QCOMPARE(window.mtext->geometry(),
                 QRect(311 + gain, 0, client.width() - 311 - gain, client.height()));
        for (const auto& [control, geometry] : placed) {
            QCOMPARE(control->geometry(), geometry);
        }
    };
    checkLayout(window.size());
    window.resize(900, 760);
    // A resize may take effect only after events have been processed, so the size is polled. The
    // next line waits for the text area as well, because the window can have its new size before
    // its contents are laid out.
    QTRY_COMPARE(window.size(), QSize(900, 760));
    QTRY_COMPARE(window.mtext->width(), 900 - 311 - 125);
    checkLayout(window.size());
    // A language switch keeps the wider column.
    window.btnLang->click();
    QCOMPARE(window.TAB->columnWidth(1), 225 + 125);
    // Going back to the opening size must bring the gain back to 0, so the widened column has to
    // shrink again and not keep its width.
    window.resize(649, 611);
    QTRY_COMPARE(window.mtext->width(), 649 - 311);
    checkLayout(window.size());
}

void WindowTest::everyRowShowsItsWholeNameAsTooltip() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    ZoneNames names;
    names[0] = cp("ВАЛ ШЕСТЕРНИ ВТОРОЙ ОПЕРАЦИИ");  // 28 of the 30 bytes
    names[4] = "<b>A & B</b>";                      // shown as typed, never as markup
    // The names have to be on the cassette before connect(), which is where the window reads the
    // catalog.
    writeCatalogToCassette(fixture.emulator, names);
    QVERIFY(fixture.connect());
    QCOMPARE(shownTooltip(tooltipOf(window, 0)), shown(names[0]));
    // Had the name been set as the hint unescaped, it would count as rich text and shownTooltip
    // would give "A & B" without the tags.
    QCOMPARE(shownTooltip(tooltipOf(window, 4)), QStringLiteral("<b>A & B</b>"));
    QVERIFY(tooltipOf(window, 1).isEmpty());  // an empty zone has none
}

// The icon comes from the program itself, with no icon theme installed (as in the build folder).
void WindowTest::iconIsBuiltIntoTheProgram() {
    const QIcon icon = programIcon();
    QVERIFY(!icon.isNull());
    for (const int size : {16, 32, 48, 256}) {
        // Asking for the pixmap alone is not enough, since QIcon scales a larger picture down on
        // request. availableSizes shows that each size is really present.
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
        const QImage image = icon.pixmap(size, size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // Drawn, not blank.
        QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) > 0);
    }
}

void WindowTest::progressBarIsEmptyAfterEveryCommand_data() {
    // The number is handed to unplugAtExchange and also decides, by being greater than 0, whether
    // a message is expected.
    QTest::addColumn<int>("failAtExchange");  // 0: the command succeeds
    QTest::newRow("succeeded") << 0;
    QTest::newRow("failed half-way") << 40;
}

void WindowTest::progressBarIsEmptyAfterEveryCommand() {
    QFETCH(int, failAtExchange);
    WindowFixture fixture;
    loadDemoCassette(fixture.emulator);
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    // The highest value the bar reached. It is needed because the bar ends at 0 in any case:
    // without it, a bar that never moved would pass.
    int furthest = 0;
    QObject::connect(window.ProgressBar1, &QProgressBar::valueChanged,
                     [&furthest](int value) { furthest = std::max(furthest, value); });
    if (failAtExchange > 0) {
        fixture.emulator.unplugAtExchange(failAtExchange);
        // Runs while the message is being shown, which fixes the order: first the message, then
        // the reset to 0. A failed QVERIFY in here leaves the lambda only, but still marks the
        // test as failed.
        fixture.dialogs.onMessage = [&](const ScriptedDialogs::MessageCall&) {
            // The bar still shows how far the command got while the operator reads why it failed.
            QVERIFY(window.ProgressBar1->value() > 0);
        };
    }
    window.btnKrd->click();
    waitUntilIdle(window);
    QCOMPARE(fixture.dialogs.messages().size(), std::size_t{failAtExchange > 0 ? 1U : 0U});
    QVERIFY(furthest > 0);  // the command moved it
    QCOMPARE(window.ProgressBar1->value(), 0);
}

void WindowTest::typingInTheZoneListChangesNoCell() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    ZoneNames names;
    names[0] = "OLD";
    writeCatalogToCassette(fixture.emulator, names);
    QVERIFY(fixture.connect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.TAB->setFocus();
    // Covers the usual ways to start editing in a Qt table: typing on a cell, F2 and Return. The
    // last "x" would land in an editor if one of them had opened it.
    QTest::keyClicks(window.TAB, QStringLiteral("new name"));
    QTest::keyClick(window.TAB, Qt::Key_F2);
    QTest::keyClick(window.TAB, Qt::Key_Return);
    QTest::keyClicks(window.TAB, QStringLiteral("x"));
    QCOMPARE(nameOf(window, 0), QStringLiteral("OLD"));
    QCOMPARE(labelOf(window, 0), QStringLiteral("101"));
    // A cell editor for text is by default a QLineEdit created inside the table, so one that was
    // open would be found here even if nothing had been written to the cell yet.
    QVERIFY(window.TAB->findChildren<QLineEdit*>().isEmpty());  // no cell editor opened
}

void WindowTest::everyCloseRoadStopsTheTimerAndClosesTheHandle_data() {
    // The number picks the branch of the switch in the test; a value other than 0 or 1 falls to
    // exitClick.
    QTest::addColumn<int>("road");
    QTest::newRow("exit button") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("exitClick") << 2;
}

void WindowTest::everyCloseRoadStopsTheTimerAndClosesTheHandle() {
    QFETCH(int, road);
    WindowFixture fixture;
    TForm1& window = fixture.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(fixture.connect());
    window.Timer1->start();  // as after start-up; the fixture ticks by hand
    // The starting point for the check at the end: with one handle open now, a count of 0
    // afterwards proves that closing released it.
    QCOMPARE(fixture.emulator.openHandleCount(), 1);

    // Three ways in, one expected result. The first goes through a real mouse event on the button,
    // the second through the window's close event, the third calls the handler directly.
    switch (road) {
        case 0:
            QTest::mouseClick(window.exit, Qt::LeftButton);
            break;
        case 1:
            window.close();
            break;
        default:
            window.exitClick();
            break;
    }
    QVERIFY(!window.isVisible());
    QVERIFY(!window.Timer1->isActive());
    // The link's own view comes first and the emulator's count second, since a link could forget
    // its device without closing the handle.
    QVERIFY(!window.controller().session().link().hasDevice());
    QCOMPARE(fixture.emulator.openHandleCount(), 0);
}

void WindowTest::windowOpensAndClosesWithoutAdapterOrLibrary() {
    // The first round has the library but no adapter, the second lacks both. A fresh fixture for
    // each round keeps the two apart.
    for (const bool libraryMissing : {false, true}) {
        WindowFixture fixture({.pluggedIn = false});
        fixture.emulator.setLibraryMissing(libraryMissing);
        TForm1& window = fixture.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Two ticks, because with an adapter present the first would find it and the second would
        // read the catalog. Here both must leave the indicators red.
        fixture.tick();
        fixture.tick();
        QCOMPARE(fixture.usbColour(), QColor(255, 0, 0));
        QCOMPARE(fixture.zmuColour(), QColor(255, 0, 0));
        // A missing adapter is reported by colour alone. A message box here would come from a
        // tick, and the running timer ticks twice a second.
        QVERIFY(fixture.dialogs.messages().empty());
        window.close();
        QVERIFY(!window.isVisible());
        QVERIFY(!window.Timer1->isActive());
    }
}

void WindowTest::closeDuringATransferWaitsForIt_data() {
    // Chooses what is interrupted: the catalog read started by the second tick, or a zone read
    // started by a button.
    QTest::addColumn<bool>("fromCommand");
    QTest::newRow("catalog read of a tick") << false;
    QTest::newRow("zone read command") << true;
}

void WindowTest::closeDuringATransferWaitsForIt() {
    QFETCH(bool, fromCommand);
    WindowFixture fixture;
    loadDemoCassette(fixture.emulator);
    TForm1& window = fixture.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fixture.tick();  // discovery
    // In the command row the catalog is read beforehand, so that the zone read is the transfer
    // under test. In the other row this second tick is held back and made below, with the hook in
    // place.
    if (fromCommand) {
        fixture.tick();  // catalog read
    }

    bool asked = false;
    bool visibleAfterAsking = false;
    fixture.emulator.clearLog();
    // Called for the exchanges of the transfer. The hook may run on the worker thread, so it does
    // not touch the window but posts events, which are handled on the window's own thread. Qt
    // takes ownership of the posted QCloseEvent.
    fixture.emulator.setExchangeHook([&](int exchange) {
        if (exchange == 20 && !asked) {
            asked = true;
            // The close box, as the platform sends it, while the transfer runs.
            QCoreApplication::postEvent(&window, new QCloseEvent);
            // Posted after the close event, so it runs once that event has been handled. Seeing
            // the window still visible then means the close was put off, not that it had not yet
            // arrived.
            postCall(&window, [&] { visibleAfterAsking = window.isVisible(); });
        }
    });
    if (fromCommand) {
        QTest::mouseClick(window.btnKrd, Qt::LeftButton);
    } else {
        fixture.tick();
    }
    waitUntilIdle(window);
    // The hook refers to locals that are destroyed before the fixture is, so it must be removed
    // before the test returns.
    fixture.emulator.setExchangeHook({});

    // Proves that the transfer got as far as exchange 20. Without it, a transfer that ended
    // earlier would pass without a close ever being requested.
    QVERIFY(asked);
    QVERIFY(visibleAfterAsking);
    // The transfer ran to its end before the window went.
    if (fromCommand) {
        // Zone 0 holds the help text's example, whose last sentence is M30.
        QVERIFY(window.memoText().find("Z-11000") != std::string::npos);
        // The last line is checked as well as the middle of the text, so a read that broke off
        // part-way fails here.
        QCOMPARE(window.memoLines().back(), std::string("^"));
    } else {
        QCOMPARE(nameOf(window, 0), shown(samplePrograms().front().name));
    }
    // A close that waits is not an error, so the operator is told nothing.
    QVERIFY(fixture.dialogs.messages().empty());
    QVERIFY(!window.isVisible());
    QVERIFY(!window.Timer1->isActive());
    QVERIFY(!window.controller().session().link().hasDevice());
}

void WindowTest::noSecondCommandWhileOneRuns() {
    WindowFixture fixture;
    loadDemoCassette(fixture.emulator);
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Each of these would talk to the adapter or ask something if it ran.
    std::vector<Click> clicks;
    // btnKrd is in the list too: pressing the button of the running command again must not start
    // it a second time. The clicks are prepared here, on the window's thread, so that the hook
    // merely has to post them.
    for (QWidget* button : std::initializer_list<QWidget*>{
             window.btnKwr, window.btnALLclea, window.btnALLwr, window.btnALLrd, window.btnKload,
             window.btnKsave, window.btnKrd, window.view_pusto}) {
        clicks.push_back(clickOn(button));
    }
    fixture.emulator.clearLog();
    // Acts at a single exchange in the middle of the read, when the command is certain to be
    // running.
    fixture.emulator.setExchangeHook([&](int exchange) {
        if (exchange != 30) {
            return;
        }
        for (const Click& click : clicks) {
            post(click);
        }
        // A timer tick belongs to the test too, since it would also talk to the adapter in the
        // middle of the command's transfer.
        postCall(&window, [&] { window.Timer1Timer(); });
    });
    window.btnKrd->click();
    waitUntilIdle(window);
    fixture.emulator.setExchangeHook({});
    QCoreApplication::processEvents();  // anything held back would run now

    // One zone read and nothing else reached the adapter; nothing asked anything.
    std::vector<int> zone0(16);
    std::iota(zone0.begin(), zone0.end(), 0);
    QCOMPARE(fetchedBlocks(fixture.emulator), zone0);
    QCOMPARE(fixture.emulator.committedBlocks().size(), std::size_t{0});
    QCOMPARE(fixture.dialogs.unansweredCalls(), 0);
    QVERIFY(fixture.dialogs.openCalls().empty());
    QVERIFY(fixture.dialogs.saveCalls().empty());
    QVERIFY(fixture.dialogs.questions().empty());
    // The check box needs no adapter and asks nothing, so its state is the one trace a click on it
    // would leave.
    QVERIFY(!window.view_pusto->isChecked());
    // The read itself finished: zone 0 holds the help text's example.
    QVERIFY(window.memoText().find("M30") != std::string::npos);

    // Once it has ended, commands run again.
    fixture.emulator.clearLog();
    // Shows that the block is lifted when the command ends. Clearing the log first makes the
    // exchanges counted below those of this second read.
    window.btnKrd->click();
    waitUntilIdle(window);
    QVERIFY(fixture.emulator.exchangeCount() > 0);
}

void WindowTest::selectionDoesNotMoveWhileACommandRuns() {
    WindowFixture fixture;
    loadDemoCassette(fixture.emulator);
    TForm1& window = fixture.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(fixture.connect());
    // Zone 1 differs from the start zone 0, from the clicked zone 4 and from zone 2, where the
    // Down key would lead, so each kind of unwanted move shows as a different number.
    selectZone(window, 1);
    QCOMPARE(window.controller().currentZone(), 1);

    // No zone has the number -1, so the test also fails if the posted call never runs.
    int zoneDuringCommand = -1;
    const Click onZone4 = clickOnZone(window, 4);
    fixture.emulator.clearLog();
    fixture.emulator.setExchangeHook([&](int exchange) {
        if (exchange != 12) {
            return;
        }
        // The order matters: the click and the key come first, and the call that notes the
        // selection is posted behind them, so it sees what they did.
        post(onZone4);
        postKey(window.TAB, Qt::Key_Down);
        postCall(&window, [&] { zoneDuringCommand = selectedZone(window); });
    });
    press(window, window.btnKrd);
    fixture.emulator.setExchangeHook({});
    // Input that had been held back and not dropped would be delivered here, before the selection
    // is checked again.
    QCoreApplication::processEvents();

    QCOMPARE(zoneDuringCommand, 1);
    QCOMPARE(selectedZone(window), 1);
    QCOMPARE(window.controller().currentZone(), 1);
    // Zone 1 was read, whole.
    QVERIFY(window.memoText().find("Z-3500 F20") != std::string::npos);
    QCOMPARE(window.memoLines().back(), std::string("^"));

    // The same while the catalog read of a tick runs on the worker: the click and the key that
    // arrive meanwhile move nothing.
    int zoneDuringTick = -1;
    bool posted = false;
    // The tick without a cassette lets the monitor notice that it is gone. After it is put back,
    // the next tick reads the catalog anew, which provides the transfer needed here.
    fixture.emulator.removeCassette();
    fixture.tick();
    fixture.emulator.insertCassette();
    fixture.emulator.setExchangeHook([&](int /*exchange*/) {
        if (posted || QThread::currentThread() == window.thread()) {
            return;  // the status request runs on the window's thread, before any input is taken
        }
        // The input is sent once, at the first exchange that runs off the window's thread; later
        // exchanges of the same read return early.
        posted = true;
        post(onZone4);
        postKey(window.TAB, Qt::Key_Down);
        postCall(&window, [&] { zoneDuringTick = selectedZone(window); });
    });
    fixture.tick();
    fixture.emulator.setExchangeHook({});
    QCoreApplication::processEvents();
    // Confirms that the catalog read really ran on another thread and that the input was sent
    // during it.
    QVERIFY(posted);
    QCOMPARE(zoneDuringTick, 1);
    QCOMPARE(selectedZone(window), 1);
    QCOMPARE(window.controller().currentZone(), 1);

    // Afterwards the list follows the user again.
    selectZone(window, 4);
    QCOMPARE(window.controller().currentZone(), 4);
}

void WindowTest::exceptionInACommandIsShownAndTheProgramGoesOn_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The message quotes the number with a 0 in front: the text "N1A" is reported as '01A'. The
    // second row shows that a Cyrillic letter survives the way into the code page and back into
    // the message.
    QTest::newRow("letters in a frame number")
        << QStringLiteral("N1A X5") << QStringLiteral("'01A' is not a valid integer value");
    QTest::newRow("Cyrillic in a frame number")
        << QStringLiteral("NЖ1 X5") << QStringLiteral("'0Ж1' is not a valid integer value");
}

void WindowTest::exceptionInACommandIsShownAndTheProgramGoesOn() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    WindowFixture fixture;
    TForm1& window = fixture.window();
    QVERIFY(fixture.connect());
    // The row holds a QString, while the text area takes bytes of the code page; cp converts from
    // UTF-8.
    window.setMemoText(cp(text.toUtf8().constData()));

    window.btnKwr->click();

    waitUntilIdle(window);
    QCOMPARE(fixture.dialogs.messages().size(), std::size_t{1});
    const auto box = fixture.dialogs.messages().front();
    QCOMPARE(box.kind, MessageKind::Error);
    QCOMPARE(box.caption, QStringLiteral("  Z M U"));
    QCOMPARE(box.text, message);
    // The mark for a running command must be cleared even when the command ends by an exception.
    // If it stayed set, each later command would be refused.
    QVERIFY(!window.commandRunning());

    // The program goes on: the next command runs.
    window.setMemoText(cp("N1 X5"));
    fixture.dialogs.answerInput(QStringLiteral("NEXT"));
    window.btnKwr->click();
    waitUntilIdle(window);
    QCOMPARE(fixture.dialogs.inputs().size(), std::size_t{1});
    QCOMPARE(nameOf(window, 0), QStringLiteral("NEXT"));
}

void WindowTest::zoneListEventsReachTheirHandlers() {
    WindowFixture fixture;
    loadDemoCassette(fixture.emulator);
    TForm1& window = fixture.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(fixture.connect());
    // visualRect gives viewport coordinates, which is why the clicks below go to TAB->viewport()
    // and not to TAB. The argument is a table row, one more than the zone: row 3 is zone 2. The
    // row has to be in view for the click to hit it.
    const auto rowCentre = [&](int row) {
        return window.TAB->visualRect(window.TAB->model()->index(row, 1)).center();
    };
    // The hint is stored as HTML, so it is rendered to plain text before it is compared with the
    // name.
    const auto nameTip = [&] {
        QTextDocument document;
        document.setHtml(window.TAB->toolTip());
        return document.toPlainText();
    };

    // A click on another row: that zone becomes current, its name the hint, the text area empty.
    QTest::mouseClick(window.TAB->viewport(), Qt::LeftButton, {}, rowCentre(3));
    QCOMPARE(selectedZone(window), 2);
    QCOMPARE(window.controller().currentZone(), 2);
    QCOMPARE(nameTip(), shown(samplePrograms()[2].name));
    QVERIFY(window.memoText().empty());

    // A click on the row already selected still clears the text area.
    window.setMemoText(cp("N1 X5"));
    // The current cell does not change here, so a handler tied only to selection changes would not
    // notice this click.
    QTest::mouseClick(window.TAB->viewport(), Qt::LeftButton, {}, rowCentre(3));
    QVERIFY(window.memoText().empty());

    // The keyboard moves the selection like a click.
    window.setMemoText(cp("N1 X5"));
    window.TAB->setFocus();
    QTest::keyClick(window.TAB, Qt::Key_Down);
    QCOMPARE(selectedZone(window), 3);
    QCOMPARE(window.controller().currentZone(), 3);
    QVERIFY(window.memoText().empty());
    // The heading row is never selected.
    QTest::keyClick(window.TAB, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(selectedZone(window), 0);
    QTest::keyClick(window.TAB, Qt::Key_Up);
    QCOMPARE(selectedZone(window), 0);

    // A double click reads the zone: row 12 is zone 11, blocks 275 to 290.
    fixture.emulator.clearLog();
    // As the platform delivers it: a click, then the double click.
    QTest::mouseClick(window.TAB->viewport(), Qt::LeftButton, {}, rowCentre(12));
    QTest::mouseDClick(window.TAB->viewport(), Qt::LeftButton, {}, rowCentre(12));
    waitUntilIdle(window);
    QCOMPARE(window.controller().currentZone(), 11);
    std::vector<int> fetched;
    // Picks out the commands that carry a block number as their parameter. The expected 16 numbers
    // from 275 to 290 also show that the double click started one read, not one for each of its
    // clicks.
    for (const auto& [command, parameter] : fixture.emulator.sentCommands()) {
        if (command == 4) {
            fetched.push_back(parameter);
        }
    }
    QCOMPARE(fetched.size(), std::size_t{16});
    QCOMPARE(fetched.front(), 275);
    QCOMPARE(fetched.back(), 290);
    QVERIFY(window.memoText().find("G77 X3100 Z-11000 F35 P100") != std::string::npos);
}

void WindowTest::linkTimerDrivesTheMonitor() {
    WindowFixture fixture({.stopLinkTimer = false});
    loadDemoCassette(fixture.emulator);
    TForm1& window = fixture.window();
    // Two ticks of the running timer: discovery, then the catalog.
    QTRY_COMPARE(fixture.zmuColour(), QColor(0, 128, 0));
    QCOMPARE(nameOf(window, 0), shown(samplePrograms().front().name));
}

void WindowTest::memoLinesAndTextFollowTheLineEnds() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    // The text put in, the lines it is split into, and the text given back, which need not equal
    // the one put in.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        std::string memoText;
    };
    // A final line end closes the last line and does not open another: "a" and "a\r\n" both give
    // the one line "a", while "a\r\n\r\n" gives "a" and an empty line. Only the empty text has no
    // lines at all.
    const std::vector<Case> cases{
        {"", {}, ""},
        // Every line of the text ends with CR LF, the last one included.
        {"a", {"a"}, "a\r\n"},
        {"a\r\n", {"a"}, "a\r\n"},
        {"a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
        {"a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"\r\n", {""}, "\r\n"},
        // Lone CR and LF end lines too; the text area gives CR LF back.
        {"a\rb\nc", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
        // Every byte of the code page but the line ends comes back as it went in (0xA0 included).
        {"\xA0\xB9\x98\xC0\xFF x", {"\xA0\xB9\x98\xC0\xFF x"}, "\xA0\xB9\x98\xC0\xFF x\r\n"},
    };
    for (const Case& c : cases) {
        window.setMemoText(c.text);
        // The input is passed as the message so that a failure shows which case it was. One window
        // serves all cases, because setMemoText replaces the previous text.
        QVERIFY2(window.memoLines() == c.lines, c.text.c_str());
        QVERIFY2(window.memoText() == c.memoText, c.text.c_str());
    }
    // A line wider than the text area is still one line.
    const std::string wide(2000, 'X');
    // The window must be on screen so that the text area has its real width, which 2000 letters
    // exceed.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setMemoText(wide + "\r\nN2");
    QVERIFY(window.memoLines() == (std::vector<std::string>{wide, "N2"}));
}

void WindowTest::appendedLinesStartOnTheirOwnLine() {
    WindowFixture fixture;
    TForm1& window = fixture.window();
    struct Case {
        std::string before;
        std::vector<std::string> added;
        std::string after;
    };
    // "N1 X5" has no line end, so one must be supplied before "%SAVE" is added. With a line end
    // present none is added, or an empty line would appear between the two. An empty line already
    // there is kept, and adding nothing leaves the text as it was.
    const std::vector<Case> cases{
        {"", {"%0"}, "%0\r\n"},
        {"N1 X5", {"%SAVE"}, "N1 X5\r\n%SAVE\r\n"},
        {"N1 X5\r\n", {"a", "b"}, "N1 X5\r\na\r\nb\r\n"},
        {"N1 X5\r\n\r\n", {"a"}, "N1 X5\r\n\r\na\r\n"},
        {"x", {}, "x\r\n"},
    };
    for (const Case& c : cases) {
        window.setMemoText(c.before);
        window.appendMemoLines(c.added);
        QVERIFY2(window.memoText() == c.after, c.before.c_str());
    }
    window.clearMemo();
    window.appendMemoLine(cp("% О. К."));
    // The Cyrillic letters О and К are the single bytes 0xCE and 0xCA in the code page, so this
    // compares bytes, not UTF-8 text.
    QVERIFY(window.memoText() == "% \xCE. \xCA.\r\n");

    // Progress stays in view: the end of a long text is shown.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setMemoText(helpText());
    window.appendMemoLines(std::vector<std::string>(200, "N1 X5"));
    QScrollBar* bar = window.mtext->verticalScrollBar();
    // Needed for the next check to mean something: if the text fitted the view, value and maximum
    // would both be 0 and would match without any scrolling.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

// Supplies main(), which creates the application object the widgets need and then runs the slots.
// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// at the end, after the class.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
