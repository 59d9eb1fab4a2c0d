// SPDX-License-Identifier: GPL-3.0-or-later
// History as an operator uses it: a program written, overwritten and formatted away is found in
// its zone's History and written back into the zone; a search over the archive finds a program by
// its text and by a Cyrillic name; without an archive History says so.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "app/history_dialog.h"
#include "app/program_diff_view.h"
#include "archive/program_archive.h"
#include "codec/text_lines.h"
#include "layout/memory_map.h"
#include "session/archived_zone_text.h"
#include "session/demo_cassette.h"
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

constexpr int kZone = 4;  // "105" in the zone list
constexpr int kNameColumn = 3;
constexpr int kDirectionColumn = 2;
constexpr int kTimeColumn = 0;
constexpr int kPcColumn = 4;
constexpr int kWhereColumn = 5;
constexpr int kRepeatsColumn = 6;

// A program without G77, and one with it.
const std::vector<std::string>& shaftProgram() {
    return samplePrograms().at(1).lines;
}
const std::vector<std::string>& rodProgram() {
    return samplePrograms().back().lines;
}

const QString kShaft = QStringLiteral("ВАЛ 5");
const QString kRod = QStringLiteral("ШТОК 2");

// Keys that type text, Cyrillic too, as a keyboard layout delivers them: each carries its
// character.
void typeKeys(QWidget* target, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    }
}

// The operator at the window: each verb posts the input a person gives, then lets the window
// handle it and finish any command it started. Answers to the boxes are queued before a verb.
class Operator {
  public:
    // The window is on the screen and has the keyboard, as for a person at it.
    explicit Operator(WindowFixture& fixture) : f_(fixture), w_(fixture.window()) {
        w_.show();
        w_.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w_));
    }

    void selectZone(int zone) { test::selectZone(w_, zone); }
    // Types the program into the text area and writes it to the zone selected: the name box is
    // answered with name.
    void writeToZone(int zone, const std::vector<std::string>& program, const QString& name) {
        selectZone(zone);
        w_.setMemoText(joinTextLines(program));
        f_.dialogs.answerInput(name);
        click(w_.btnKwr);
    }
    void formatCassette() {
        f_.dialogs.answerYesNo(true);
        click(w_.btnALLclea);
    }
    void readZone(int zone) {
        selectZone(zone);
        click(w_.btnKrd);
    }
    // Ctrl+H on the window.
    HistoryDialog* openHistory(int zone) {
        selectZone(zone);
        postCall(&w_, [this] { QTest::keyClick(&w_, Qt::Key_H, Qt::ControlModifier); });
        settle();
        return w_.findChild<HistoryDialog*>();
    }
    void chooseVersion(HistoryDialog* history, int row) {
        post(clickOnRow(history->versions, row));
        settle();
    }
    void search(HistoryDialog* history, const QString& text) {
        postCall(history->searchField, [history, text] {
            history->searchField->setFocus();
            history->searchField->selectAll();
            typeKeys(history->searchField, text);
        });
        click(history->searchButton);
    }
    // A click with Ctrl held, which adds a row to those selected.
    void ctrlClickRow(HistoryDialog* history, int row) {
        QAbstractItemView* list = history->versions;
        const QPoint centre = list->visualRect(list->model()->index(row, 0)).center();
        postCall(list, [list, centre] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centre);
        });
        settle();
    }
    void typeIntoText(const QString& text) {
        postCall(w_.mtext, [this, text] { typeKeys(w_.mtext, text); });
        settle();
    }
    void click(QWidget* control) {
        post(clickOn(control));
        settle();
    }

  private:
    void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        waitUntilIdle(w_);
        QCoreApplication::processEvents();
    }

    WindowFixture& f_;
    TForm1& w_;
};

// The list's rows, newest first as the dialog shows them.
QStringList column(const HistoryDialog* history, int index) {
    QStringList texts;
    for (int row = 0; row < history->versions->topLevelItemCount(); ++row) {
        texts.append(history->versions->topLevelItem(row)->text(index));
    }
    return texts;
}

bool newestFirst(const HistoryDialog* history) {
    const QStringList times = column(history, kTimeColumn);
    for (qsizetype row = 1; row < times.size(); ++row) {
        if (times[row] > times[row - 1]) {  // "yyyy-MM-dd HH:mm:ss" sorts as text
            return false;
        }
    }
    return true;
}

QStringList textLines(const QPlainTextEdit* text) {
    return text->toPlainText().split(QLatin1Char('\n'));
}

// A side of the side-by-side view without the empty rows that align it with the other.
QStringList withoutPadding(const QPlainTextEdit* text) {
    QStringList lines = textLines(text);
    lines.removeAll(QString());
    return lines;
}

QStringList shownLines(const std::vector<std::string>& lines) {
    QStringList shownText;
    for (const std::string& line : lines) {
        shownText.append(shown(line));
    }
    return shownText;
}

// The zone image a zone write of program leaves in a formatted zone.
archive::ZoneImage imageOf(const std::vector<std::string>& program) {
    AdapterEmulator scratch;
    formatCassette(scratch);
    writeProgramToZone(scratch, kZone, program);
    const std::vector<std::uint8_t> bytes = zoneBytes(scratch, kZone);
    archive::ZoneImage image{};
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return image;
}

archive::Origin originAt(std::int64_t timeUtc, archive::Direction direction,
                         const std::string& where, const char* pc) {
    archive::Origin origin;
    origin.timeUtc = timeUtc;
    origin.direction = direction;
    origin.operation = direction == archive::Direction::ReadFrom ? "save" : "zone write";
    origin.where = where;
    origin.program = "zmu";
    origin.pc = pc;
    origin.user = "operator";
    return origin;
}

QString localTime(std::int64_t timeUtc) {
    return QDateTime::fromSecsSinceEpoch(timeUtc).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

class HistoryTest : public QObject {
    Q_OBJECT

  private slots:
    void listsVersionsNewestFirstWithRepeatsCountedAndComparesTwo_data();
    void listsVersionsNewestFirstWithRepeatsCountedAndComparesTwo();
    void aProgramFormattedAwayIsWrittenBackFromHistory_data();
    void aProgramFormattedAwayIsWrittenBackFromHistory();
    void searchFindsByProgramTextAndByCyrillicNameAndOpensAsEdits();
    void withoutAnArchiveHistorySaysSo();
    void aZoneWithMoreVersionsThanTheListShowsListsTheNewest();
};

void HistoryTest::listsVersionsNewestFirstWithRepeatsCountedAndComparesTwo_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QStringList>("directions");
    QTest::addColumn<QString>("cassette");
    QTest::newRow("English") << false
                             << QStringList{QStringLiteral("written to"),
                                            QStringLiteral("read from")}
                             << QStringLiteral("cassette");
    QTest::newRow("Russian") << true
                             << QStringList{QStringLiteral("записана в"),
                                            QStringLiteral("прочитана из")}
                             << QStringLiteral("кассета");
}

// Records made elsewhere (another PC, an image file): the list shows each as the archive has it,
// a content kept twice in a row as one row with its count.
void HistoryTest::listsVersionsNewestFirstWithRepeatsCountedAndComparesTwo() {
    QFETCH(bool, russian);
    QFETCH(QStringList, directions);
    QFETCH(QString, cassette);
    QTemporaryDir folder;
    const auto programs = std::make_shared<archive::ProgramArchive>(folder.path().toStdString());
    constexpr std::int64_t kMonday = 1709539200;  // 2024-03-04 08:00 UTC
    constexpr std::int64_t kDay = 86400;
    const std::string backup = "/home/operator/backups/2024-03-06.zmu";
    programs->add(originAt(kMonday, archive::Direction::WrittenTo, "cassette", "LATHE-1"),
                  {{kZone, toCp1251(kShaft), imageOf(shaftProgram())}});
    programs->add(originAt(kMonday + kDay, archive::Direction::ReadFrom, "cassette", "OFFICE"),
                  {{kZone, toCp1251(kShaft), imageOf(shaftProgram())}});
    programs->add(originAt(kMonday + 2 * kDay, archive::Direction::WrittenTo, backup, "OFFICE"),
                  {{kZone, toCp1251(kRod), imageOf(rodProgram())}});
    WindowFixture f(WindowOptions{.startInRussian = russian, .archive = programs});
    QVERIFY(f.connect());
    Operator op(f);

    HistoryDialog* history = op.openHistory(kZone);
    QVERIFY(history != nullptr);
    QCOMPARE(column(history, kTimeColumn),
             (QStringList{localTime(kMonday + 2 * kDay), localTime(kMonday + kDay)}));
    QCOMPARE(column(history, kNameColumn), (QStringList{kRod, kShaft}));
    QCOMPARE(column(history, kDirectionColumn), directions);
    QCOMPARE(column(history, kPcColumn),
             (QStringList{QStringLiteral("OFFICE"), QStringLiteral("OFFICE")}));
    QCOMPARE(column(history, kWhereColumn),
             (QStringList{QDir::toNativeSeparators(QString::fromStdString(backup)), cassette}));
    QCOMPARE(column(history, kRepeatsColumn), (QStringList{QString(), QStringLiteral("\u00d72")}));

    // The newest is shown first; the other one when chosen.
    QCOMPARE(textLines(history->programText),
             shownLines(archivedZoneText(imageOf(rodProgram()), DecodeView::Sentences)));
    op.chooseVersion(history, 1);
    QCOMPARE(textLines(history->programText),
             shownLines(archivedZoneText(imageOf(shaftProgram()), DecodeView::Sentences)));
    QVERIFY(!history->compareVersions->isEnabled());
    // Under scripts/screenshot.sh: the dialog as the operator sees it.
    const QString shots = qEnvironmentVariable("ZMU_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        const QString name =
            russian ? QStringLiteral("history-ru.png") : QStringLiteral("history.png");
        QVERIFY(history->grab().save(QDir(shots).filePath(name)));
    }

    // Ctrl and a click add the other row; the two compare older against newer.
    op.ctrlClickRow(history, 0);
    QVERIFY(history->compareVersions->isEnabled());
    QVERIFY(!history->openInEditor->isEnabled());
    op.click(history->compareVersions);
    auto* diff = history->findChild<ProgramDiffView*>();
    QVERIFY(diff != nullptr);
    QCOMPARE(withoutPadding(diff->firstText),
             shownLines(archivedZoneText(imageOf(shaftProgram()), DecodeView::Sentences)));
    QCOMPARE(withoutPadding(diff->secondText),
             shownLines(archivedZoneText(imageOf(rodProgram()), DecodeView::Sentences)));
    QVERIFY(!diff->highlightedRows().empty());
}

void HistoryTest::aProgramFormattedAwayIsWrittenBackFromHistory_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("openCaption");
    QTest::addColumn<QString>("writtenTo");
    QTest::addColumn<QString>("readFrom");
    QTest::newRow("English") << false << QStringLiteral("History of zone 105")
                             << QStringLiteral("Open in the editor") << QStringLiteral("written to")
                             << QStringLiteral("read from");
    QTest::newRow("Russian") << true << QStringLiteral("История зоны 105")
                             << QStringLiteral("Открыть в редакторе")
                             << QStringLiteral("записана в") << QStringLiteral("прочитана из");
}

void HistoryTest::aProgramFormattedAwayIsWrittenBackFromHistory() {
    QFETCH(bool, russian);
    QFETCH(QString, title);
    QFETCH(QString, openCaption);
    QFETCH(QString, writtenTo);
    QFETCH(QString, readFrom);
    QTemporaryDir folder;
    const auto programs = std::make_shared<archive::ProgramArchive>(
        folder.filePath(QStringLiteral("ZMU archive")).toStdString());
    WindowFixture f(WindowOptions{.startInRussian = russian, .archive = programs});
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    Operator op(f);

    op.writeToZone(kZone, shaftProgram(), kShaft);
    const std::vector<std::uint16_t> shaftWords = zoneWords(f.emulator, kZone);
    op.readZone(kZone);
    const std::vector<std::string> shaftAsRead = w.memoLines();
    f.dialogs.answerYesNo(true);  // over "ВАЛ 5"
    op.writeToZone(kZone, rodProgram(), kRod);
    op.formatCassette();
    QVERIFY(zoneWords(f.emulator, kZone) != shaftWords);
    QCOMPARE(nameOf(w, kZone), QString());
    QCOMPARE(f.dialogs.messages().size(), std::size_t{0});

    HistoryDialog* history = op.openHistory(kZone);
    QVERIFY(history != nullptr);
    QVERIFY(history->isVisible());
    QCOMPARE(history->windowTitle(), title);
    QCOMPARE(history->openInEditor->text(), openCaption);
    QVERIFY(newestFirst(history));
    // Newest first: the format's empty zone, the rod written over the shaft, and the shaft as it
    // was written and then read, one content twice.
    const QStringList names = column(history, kNameColumn);
    QCOMPARE(names, (QStringList{QString(), kRod, kShaft}));
    QCOMPARE(column(history, kDirectionColumn), (QStringList{writtenTo, writtenTo, readFrom}));
    QCOMPARE(column(history, kRepeatsColumn),
             (QStringList{QString(), QString(), QStringLiteral("\u00d72")}));
    const int shaftRow = 2;

    op.chooseVersion(history, static_cast<int>(shaftRow));
    QCOMPARE(textLines(history->programText), shownLines(shaftAsRead));
    QVERIFY(history->openInEditor->isEnabled());

    // Compared with the cassette's zone, now formatted: the view shows the program against it.
    op.click(history->compareCassette);
    auto* diff = history->findChild<ProgramDiffView*>();
    QVERIFY(diff != nullptr);
    QVERIFY(!diff->highlightedRows().empty());
    diff->close();

    op.click(history->openInEditor);
    QCOMPARE(w.memoLines(), shaftAsRead);
    QVERIFY(w.hasUnsavedEdits());

    // Written back through the zone write into the zone still selected (a click on the list would
    // clear the text area), its name asked as always.
    QCOMPARE(selectedZone(w), kZone);
    f.dialogs.answerInput(kShaft);  // Enter on the version's name, offered
    op.click(w.btnKwr);
    QCOMPARE(f.dialogs.inputs().back().preset, kShaft);
    QCOMPARE(f.dialogs.unansweredCalls(), 0);
    QCOMPARE(f.dialogs.unusedAnswers(), 0);
    QVERIFY(zoneWords(f.emulator, kZone) == shaftWords);
    QCOMPARE(nameOf(w, kZone), kShaft);
    QVERIFY(!w.hasUnsavedEdits());
}

void HistoryTest::searchFindsByProgramTextAndByCyrillicNameAndOpensAsEdits() {
    QTemporaryDir folder;
    const auto programs = std::make_shared<archive::ProgramArchive>(folder.path().toStdString());
    WindowFixture f(WindowOptions{.archive = programs});
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    Operator op(f);
    op.writeToZone(kZone, shaftProgram(), kShaft);
    op.writeToZone(kZone + 1, rodProgram(), kRod);
    op.readZone(kZone + 1);
    const std::vector<std::string> rodAsRead = w.memoLines();

    HistoryDialog* history = op.openHistory(kZone);
    QVERIFY(history != nullptr);
    op.search(history, QStringLiteral("G77"));
    QStringList found = column(history, kNameColumn);
    QVERIFY2(found.contains(kRod) && !found.contains(kShaft),
             qPrintable(found.join(QStringLiteral(" | "))));
    QVERIFY(newestFirst(history));
    op.search(history, QStringLiteral("ВАЛ"));
    found = column(history, kNameColumn);
    QVERIFY2(found.contains(kShaft) && !found.contains(kRod),
             qPrintable(found.join(QStringLiteral(" | "))));
    op.search(history, QStringLiteral("no such program"));
    QCOMPARE(history->versions->topLevelItemCount(), 0);
    QVERIFY(!history->openInEditor->isEnabled());

    // Opened over edits nobody saved: the window asks first, and No keeps them.
    op.search(history, QStringLiteral("G77"));
    op.chooseVersion(history, static_cast<int>(column(history, kNameColumn).indexOf(kRod)));
    op.typeIntoText(QStringLiteral("N5 X1"));
    const std::vector<std::string> edited = w.memoLines();
    f.dialogs.answerYesNo(false);
    op.click(history->openInEditor);
    QCOMPARE(w.memoLines(), edited);
    f.dialogs.answerYesNo(true);
    op.click(history->openInEditor);
    QCOMPARE(w.memoLines(), rodAsRead);
    QVERIFY(w.hasUnsavedEdits());
    QCOMPARE(f.dialogs.questions().size(), std::size_t{2});
}

void HistoryTest::withoutAnArchiveHistorySaysSo() {
    {
        QTemporaryDir folder;
        const auto programs =
            std::make_shared<archive::ProgramArchive>(folder.path().toStdString());
        WindowFixture f(WindowOptions{.archive = programs});
        QVERIFY(f.connect());
        Operator op(f);
        HistoryDialog* history = op.openHistory(kZone);
        QVERIFY(history != nullptr);
        QCOMPARE(history->heading->text(),
                 QStringLiteral("The archive holds nothing for zone 105 yet."));
        QCOMPARE(history->versions->topLevelItemCount(), 0);
    }
    WindowFixture f;
    QVERIFY(f.connect());
    Operator op(f);
    HistoryDialog* history = op.openHistory(kZone);
    QVERIFY(history != nullptr);
    QCOMPARE(history->heading->text(),
             QStringLiteral("The archive is off: the window records no programs."));
    QCOMPARE(history->versions->topLevelItemCount(), 0);
    QVERIFY(!history->openInEditor->isEnabled());
    op.search(history, QStringLiteral("G77"));
    QCOMPARE(history->versions->topLevelItemCount(), 0);
    QCOMPARE(f.dialogs.messages().size(), std::size_t{0});
}

void HistoryTest::aZoneWithMoreVersionsThanTheListShowsListsTheNewest() {
    QTemporaryDir folder;
    const auto programs = std::make_shared<archive::ProgramArchive>(folder.path().toStdString());
    const archive::ZoneImage shaft = imageOf(shaftProgram());
    const archive::ZoneImage rod = imageOf(rodProgram());
    constexpr std::int64_t kStart = 1709625600;
    constexpr int kVersions = 1002;  // two contents in turn: no run to fold
    for (int version = 0; version < kVersions; ++version) {
        programs->add(
            originAt(kStart + version * 60, archive::Direction::ReadFrom, "cassette", "LATHE-1"),
            {{kZone, version % 2 == 0 ? "SHAFT" : "ROD", version % 2 == 0 ? shaft : rod}});
    }
    WindowFixture f(WindowOptions{.archive = programs});
    QVERIFY(f.connect());
    Operator op(f);
    HistoryDialog* history = op.openHistory(kZone);
    QVERIFY(history != nullptr);
    QCOMPARE(history->versions->topLevelItemCount(), 1000);
    QCOMPARE(column(history, kTimeColumn).first(), localTime(kStart + (kVersions - 1) * 60));
    QCOMPARE(column(history, kTimeColumn).last(), localTime(kStart + 2 * 60));
    QVERIFY2(history->heading->text().endsWith(
                 QStringLiteral("Only the newest 1000 are listed: search for a name or a "
                                "program's text to find older ones.")),
             qPrintable(history->heading->text()));
    op.search(history, QStringLiteral("rod"));
    QCOMPARE(history->versions->topLevelItemCount(), 1);
    QCOMPARE(column(history, kTimeColumn).first(), localTime(kStart + (kVersions - 1) * 60));
}

}  // namespace zmu::test

QTEST_MAIN(zmu::test::HistoryTest)
#include "history_test.moc"
