// SPDX-License-Identifier: GPL-3.0-or-later
// The program's real dialogs, answered by clicking them once they are on screen.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "app/qt_dialogs.h"
#include "tests/app/generous_waits.h"

using namespace zmu;
using zmu::test::kGenerousWaitMs;

namespace {

// Waits (inside the dialog's own event loop) for a modal widget of type T and acts on it.
template <typename T>
void whenShown(std::function<void(T*)> act, bool* seen) {
    // The timer has no parent and deletes itself, on success or on giving up. Polling is needed
    // because the call that opens a dialog blocks the test until the dialog closes, so only
    // something run by the dialog's own event loop can answer it.
    auto* poll = new QTimer();
    // The counter is shared rather than captured by value, because the lambda is not mutable and
    // has to count across ticks.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, act, seen] {
        // A modal widget of another type fails the cast and counts as one more try, so the wait
        // goes on until the right one is active.
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // The timer stops before act runs. An action may open another dialog with its own
            // event loop, and a timer still running there could call act a second time.
            poll->stop();
            poll->deleteLater();
            *seen = true;
            act(widget);
        } else if (++*tries > kGenerousWaitMs / 10) {
            // At 10 ms a tick this gives up after about kGenerousWaitMs. The flag then stays
            // false, which the callers check once the dialog call has returned.
            poll->stop();
            poll->deleteLater();
        }
    });
    // This only arms the wait and returns at once, so it must come before the call that opens the
    // dialog.
    poll->start(10);
}

// A state as the program would hand it over: the filter as description and pattern split by a bar,
// the folder with a trailing slash and the extension with its dot. The tests check what the
// dialogs make of these forms.
FileDialogState textState(const QString& folder) {
    FileDialogState state;
    state.filter = QStringLiteral("Файл НЦ31 (*.TXT)|*.TXT");
    state.initialDir = folder + QLatin1Char('/');
    state.defaultExt = QStringLiteral(".txt");
    return state;
}

void typeAndAccept(QFileDialog* dialog, const QString& name) {
    // This is the object name Qt gives the name field of its own file dialog, so the lookup
    // depends on native dialogs being switched off in initTestCase.
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(field != nullptr);
    field->setText(name);
    // QFileDialog makes accept protected while QDialog has it public. The cast gets past that, and
    // as the function is virtual the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();  // the file dialog checks the name as on OK
}

}  // namespace

// Tests that open a dialog follow one order: arm whenShown, make the blocking call, then check
// what was captured. The actions write to the test's locals by reference, which works because the
// blocking call keeps those locals alive until the dialog has closed.
class QtDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void filtersMatchBothCases_data();
    void filtersMatchBothCases();
    void fileDialogsAreSetUpFromTheState();
    void openDialogTakesAFileThatDoesNotExist();
    void openDialogCancelKeepsTheFileName();
    void saveDialogAddsTheDefaultExtensionAndAsksBeforeReplacing();
    void folderDialogShowsFoldersFromTheStateAndGivesTheOneChosen();
    void messagesAreShownAsPlainText_data();
    void messagesAreShownAsPlainText();
    void yesNoQuestion();
    void enterAnswersNo();
    void longDetailsKeepTheQuestionOnTheScreen();
    void inputBoxIsWideEnoughForItsCaption();
    void inputBoxPresetSelectedLabelShownAndCancelGivesNothing();
    void inputBoxNoteFollowsTheTyping();
    void boxesWithLongTextsFitTheScreen_data();
    void boxesWithLongTextsFitTheScreen();
};

// The file dialogs are driven through Qt's own widgets, which a test can reach; Windows' own
// dialog, which the program asks for there, is a window of the system's.
void QtDialogsTest::initTestCase() {
    // QtTest runs initTestCase before the other tests, so the attribute is in place before the
    // first dialog is built.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// The pattern is kept in the case it was given and followed by its other case, so *.TXT becomes
// "*.TXT *.txt" and *.zmu becomes "*.zmu *.ZMU".
void QtDialogsTest::filtersMatchBothCases_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qtFilter");
    QTest::newRow("program text") << QStringLiteral("Файл НЦ31 (*.TXT)|*.TXT")
                                  << QStringLiteral("Файл НЦ31 (*.TXT *.txt)");
    QTest::newRow("cassette image")
        << QStringLiteral("Образ ЗМУ (*.zmu)|*.zmu") << QStringLiteral("Образ ЗМУ (*.zmu *.ZMU)");
    // A description without brackets gives the same result as one that already names the pattern,
    // so the patterns shown come from the part after the bar.
    QTest::newRow("description without pattern")
        << QStringLiteral("Файл НЦ31|*.TXT") << QStringLiteral("Файл НЦ31 (*.TXT *.txt)");
    // Semicolons turn into spaces, and each pattern is followed directly by its other case instead
    // of the two cases being grouped.
    QTest::newRow("two patterns") << QStringLiteral("Text (*.TXT;*.NC)|*.TXT;*.NC")
                                  << QStringLiteral("Text (*.TXT *.txt *.NC *.nc)");
}

void QtDialogsTest::filtersMatchBothCases() {
    QFETCH(QString, filter);
    QFETCH(QString, qtFilter);
    QCOMPARE(qtNameFilter(filter), qtFilter);
}

// Checks the set-up alone: the dialog is configured and read back but not shown, so no whenShown
// is needed.
void QtDialogsTest::fileDialogsAreSetUpFromTheState() {
    QTemporaryDir folder;
    FileDialogState state = textState(folder.path());
    state.fileName = QStringLiteral("VAL12");
    for (const bool forSaving : {false, true}) {
        QFileDialog dialog;
        setUpFileDialog(dialog, state, forSaving);
        QCOMPARE(dialog.acceptMode(),
                 forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // AnyFile holds for opening too. ExistingFile would make Qt refuse a name that isn't
        // there, which openDialogTakesAFileThatDoesNotExist relies on being accepted.
        QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
        // Canonical paths are compared because the state's folder ends in a slash and a temporary
        // folder may be reached through a symbolic link.
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Файл НЦ31 (*.TXT *.txt)")});
        // The state says ".txt", but the dialog holds the suffix without its dot.
        QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
        // Only saving asks before it replaces a file, so the option that turns the question off is
        // set for opening alone.
        QCOMPARE(dialog.testOption(QFileDialog::DontConfirmOverwrite), !forSaving);
#ifdef Q_OS_WIN
        // This is the option of the single dialog, separate from the application-wide attribute
        // set in initTestCase, so it still shows what the program asks for on Windows.
        QVERIFY(!dialog.testOption(QFileDialog::DontUseNativeDialog));
#else
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
#endif
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field != nullptr);
        QCOMPARE(field->text(), QStringLiteral("VAL12"));
    }
}

// Opening a name with no file behind it still counts as accepted: the call returns true and hands
// the name back through the state.
void QtDialogsTest::openDialogTakesAFileThatDoesNotExist() {
    QTemporaryDir folder;
    FileDialogState state = textState(folder.path());
    bool seen = false;
    whenShown<QFileDialog>([](QFileDialog* d) { typeAndAccept(d, QStringLiteral("MISSING.TXT")); },
                           &seen);
    QtDialogs dialogs;
    QVERIFY(dialogs.runOpenDialog(nullptr, state));
    QVERIFY(seen);
    // The state comes back with a full path, so name and folder are checked apart, the folder in
    // canonical form.
    QCOMPARE(QFileInfo(state.fileName).fileName(), QStringLiteral("MISSING.TXT"));
    QCOMPARE(QFileInfo(state.fileName).dir().canonicalPath(), QDir(folder.path()).canonicalPath());
}

// Cancelling returns false and leaves the file name in the state as it was, so a caller can keep
// using the earlier name.
void QtDialogsTest::openDialogCancelKeepsTheFileName() {
    QTemporaryDir folder;
    FileDialogState state = textState(folder.path());
    state.fileName = QStringLiteral("before");
    bool seen = false;
    whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); }, &seen);
    QtDialogs dialogs;
    QVERIFY(!dialogs.runOpenDialog(nullptr, state));
    QVERIFY(seen);
    QCOMPARE(state.fileName, QStringLiteral("before"));
}

void QtDialogsTest::folderDialogShowsFoldersFromTheStateAndGivesTheOneChosen() {
    QTemporaryDir folder;
    // The folder has to exist before the dialog opens, since in Directory mode Qt accepts only
    // folders that are there. The space in its name checks that the path comes back whole.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("ZMU archive")));
    FileDialogState state;
    state.initialDir = folder.path();
    bool seen = false;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString shownFolder;
    whenShown<QFileDialog>(
        [&](QFileDialog* d) {
            // Mode and folder are copied while the dialog is open, because the test has no access
            // to it once runFolderDialog has returned.
            mode = d->fileMode();
            shownFolder = d->directory().canonicalPath();
            typeAndAccept(d, QStringLiteral("ZMU archive"));
        },
        &seen);
    QtDialogs dialogs;
    QVERIFY(dialogs.runFolderDialog(nullptr, state));
    QVERIFY(seen);
    QCOMPARE(mode, QFileDialog::Directory);
    QCOMPARE(shownFolder, QDir(folder.path()).canonicalPath());
    // The result may use the system's separators, so it is brought back to slashes before the
    // paths are compared.
    QCOMPARE(QDir(QDir::fromNativeSeparators(state.fileName)).canonicalPath(),
             QDir(folder.filePath(QStringLiteral("ZMU archive"))).canonicalPath());
}

void QtDialogsTest::saveDialogAddsTheDefaultExtensionAndAsksBeforeReplacing() {
    QTemporaryDir folder;
    QtDialogs dialogs;
    {
        // Each half has a state of its own, so the name returned by the first save can't become
        // the preset of the second.
        FileDialogState state = textState(folder.path());
        bool seen = false;
        whenShown<QFileDialog>([](QFileDialog* d) { typeAndAccept(d, QStringLiteral("prog")); },
                               &seen);
        QVERIFY(dialogs.runSaveDialog(nullptr, state));
        // "prog" has no extension and comes back as "prog.txt", with a single dot although the
        // state's extension brings one along.
        QCOMPARE(QFileInfo(state.fileName).fileName(), QStringLiteral("prog.txt"));
    }
    {
        // An empty file is enough: the question depends on the name existing, not on what the file
        // holds.
        QFile existing(folder.filePath(QStringLiteral("old.txt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        FileDialogState state = textState(folder.path());
        bool dialogSeen = false;
        bool promptSeen = false;
        whenShown<QFileDialog>(
            [&promptSeen](QFileDialog* d) {
                // The answer to the replace question is armed before the name is accepted, because
                // accept itself blocks while that question is open.
                whenShown<QMessageBox>(
                    [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, &promptSeen);
                typeAndAccept(d, QStringLiteral("old.txt"));
            },
            &dialogSeen);
        QVERIFY(dialogs.runSaveDialog(nullptr, state));
        // This covers dialogSeen as well, since the wait for the question is armed only from
        // inside the file dialog's action.
        QVERIFY(promptSeen);
        QCOMPARE(QFileInfo(state.fileName).fileName(), QStringLiteral("old.txt"));
    }
}

void QtDialogsTest::messagesAreShownAsPlainText_data() {
    QTest::addColumn<bool>("error");
    QTest::newRow("error box") << true;
    QTest::newRow("plain box") << false;
}

void QtDialogsTest::messagesAreShownAsPlainText() {
    QFETCH(bool, error);
    // The tags and the ampersand would vanish or be rendered if the box took its text as rich
    // text, so they must come back character for character.
    const QString text = QStringLiteral("Cannot open file <b>x</b> & <img src=\"a.png\">");
    bool seen = false;
    // The starting values differ from the expected ones: Information is neither Critical nor
    // NoIcon, and AutoText is not PlainText. A check can't pass on a value that was not captured.
    QMessageBox::Icon icon = QMessageBox::Information;
    Qt::TextFormat format = Qt::AutoText;
    QString shownText;
    // A non-empty start, so the emptiness check below proves that the box was read and that the
    // message was not split into a second text.
    QString shownInformative = QStringLiteral("unset");
    QString title;
    whenShown<QMessageBox>(
        [&](QMessageBox* box) {
            icon = box->icon();
            format = box->textFormat();
            shownText = box->text();
            shownInformative = box->informativeText();
            title = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        },
        &seen);
    QtDialogs dialogs;
    dialogs.showMessage(nullptr, error ? MessageKind::Error : MessageKind::Plain,
                        QStringLiteral("  Z M U"), text);
    QVERIFY(seen);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shownText, text);
    QVERIFY(shownInformative.isEmpty());
    QCOMPARE(icon, error ? QMessageBox::Critical : QMessageBox::NoIcon);
    // The leading spaces belong to the title and must survive.
    QCOMPARE(title, QStringLiteral("  Z M U"));
}

void QtDialogsTest::yesNoQuestion() {
    // Both answers are tried, so a result that ignored the button pressed would fail one of the
    // rounds.
    for (const bool yes : {true, false}) {
        bool seen = false;
        Qt::TextFormat format = Qt::AutoText;
        whenShown<QMessageBox>(
            [&](QMessageBox* box) {
                format = box->textFormat();
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            },
            &seen);
        QtDialogs dialogs;
        QCOMPARE(dialogs.askYesNo(nullptr, QString(), QStringLiteral("Replace all data? ")), yes);
        QVERIFY(seen);
        QCOMPARE(format, Qt::PlainText);
    }
}

// Every question guards data: a key pressed out of habit must not answer it.
void QtDialogsTest::enterAnswersNo() {
    bool seen = false;
    // The key goes to the box itself and not to a button, so the dialog's default button decides
    // the answer.
    whenShown<QMessageBox>([&](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, &seen);
    QtDialogs dialogs;
    QVERIFY(
        !dialogs.askYesNo(nullptr, QString(), QStringLiteral("All data will be lost. Continue?")));
    QVERIFY(seen);
}

// 80 lines of details stay in their own scrolling area: the box, its text and its buttons fit
// the screen, and No stays the default.
void QtDialogsTest::longDetailsKeepTheQuestionOnTheScreen() {
    QStringList lines;
    // Zones 101 to 180 inclusive make 80 lines, and the one argument fills both places: "101
    // PROGRAM NAME 101".
    for (int zone = 101; zone <= 180; ++zone) {
        lines.append(QStringLiteral("%1  PROGRAM NAME %1").arg(zone));
    }
    bool seen = false;
    int boxHeight = 0;
    int screenHeight = 0;
    QString details;
    bool noIsDefault = false;
    whenShown<QMessageBox>(
        [&](QMessageBox* box) {
            // The size hint is the height the box asks for with its details folded away. It is
            // read before the click, while the box is still on a screen.
            boxHeight = box->sizeHint().height();
            screenHeight = box->screen()->availableGeometry().height();
            details = box->detailedText();
            // Both calls return pointers to the box's own buttons, so comparing the pointers tells
            // whether No is the default.
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            box->button(QMessageBox::No)->click();
        },
        &seen);
    QtDialogs dialogs;
    QVERIFY(!dialogs.askYesNoWithDetails(nullptr, QString(),
                                         QStringLiteral("80 zones hold programs. Write it?"),
                                         lines.join(QLatin1Char('\n'))));
    QVERIFY(seen);
    // The details must arrive complete, so the box can't be kept small by cutting lines.
    QCOMPARE(details, lines.join(QLatin1Char('\n')));
    QVERIFY(noIsDefault);
    // The fixed limit catches lines that leak into the box even on a tall screen: at only 10
    // pixels a line, 80 of them would need 800.
    QVERIFY2(boxHeight < 400 && boxHeight < screenHeight,
             qPrintable(QStringLiteral("%1 of %2").arg(boxHeight).arg(screenHeight)));
}

void QtDialogsTest::inputBoxIsWideEnoughForItsCaption() {
    bool seen = false;
    int width = 0;
    int captionWidth = 0;
    whenShown<QInputDialog>(
        [&](QInputDialog* box) {
            width = box->width();
            // The caption is measured in the box's own font, so the check below follows whatever
            // font the system uses instead of a fixed width.
            captionWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            box->reject();
        },
        &seen);
    QtDialogs dialogs;
    // The answer is dropped, as only the width matters here. The empty last argument means that no
    // note is asked for.
    dialogs.inputBox(nullptr, QStringLiteral("   Name programm"), QStringLiteral("Name"), QString(),
                     255, {});
    QVERIFY(seen);
    QVERIFY2(width >= captionWidth + 100, qPrintable(QString::number(width)));
}

void QtDialogsTest::inputBoxPresetSelectedLabelShownAndCancelGivesNothing() {
    QtDialogs dialogs;
    // The field is edited in both rounds, so the cancelled one shows that the typed text is thrown
    // away and not returned.
    for (const bool accept : {true, false}) {
        bool seen = false;
        int maxLength = 0;
        QString selected;
        QString title;
        QString label;
        whenShown<QInputDialog>(
            [&](QInputDialog* box) {
                auto* field = box->findChild<QLineEdit*>();
                QVERIFY(field != nullptr);
                maxLength = field->maxLength();
                // The selected text equals the whole preset only if all of it is selected, which
                // lets the first key replace it.
                selected = field->selectedText();
                title = box->windowTitle();
                label = box->labelText();
                field->setText(QStringLiteral("EDITED"));
                if (accept) {
                    box->accept();
                } else {
                    box->reject();
                }
            },
            &seen);
        const std::optional<QString> result = dialogs.inputBox(
            nullptr, QStringLiteral("   Name programm"),
            QStringLiteral("Name of the program in zone 105:"), QStringLiteral("VAL12"), 255, {});
        QVERIFY(seen);
        QCOMPARE(maxLength, 255);
        QCOMPARE(selected, QStringLiteral("VAL12"));
        QCOMPARE(title, QStringLiteral("   Name programm"));
        QCOMPARE(label, QStringLiteral("Name of the program in zone 105:"));
        // Cancelling gives no value at all, which a caller can tell apart from an empty text that
        // was accepted.
        QCOMPARE(result, accept ? std::optional<QString>(QStringLiteral("EDITED")) : std::nullopt);
    }
}

// The note under the field says something of the text as it stands after every key.
void QtDialogsTest::inputBoxNoteFollowsTheTyping() {
    bool seen = false;
    QStringList notes;
    whenShown<QInputDialog>(
        [&](QInputDialog* box) {
            auto* note = box->findChild<QLabel*>(QStringLiteral("typedTextNote"));
            auto* field = box->findChild<QLineEdit*>();
            // With a note missing or hidden the box is closed at once. The list of notes stays
            // empty and the comparison below fails, instead of the test waiting on an open box.
            if (note == nullptr || field == nullptr || !note->isVisible()) {
                box->reject();
                return;
            }
            // The note is already right before a key is pressed: the six letters of PRESET give "6
            // typed".
            notes << note->text();
            QTest::keyClicks(field, QStringLiteral("ab"));  // replaces the preset, selected
            notes << note->text();
            // Deleting must update the note as typing does: "ab" shrinks to "a" and the note goes
            // from "2 typed" to "1 typed".
            QTest::keyClick(field, Qt::Key_Backspace);
            notes << note->text();
            box->accept();
        },
        &seen);
    QtDialogs dialogs;
    // The last argument turns the current text into the note. Counting characters makes each state
    // of the field show a different note.
    const std::optional<QString> typed = dialogs.inputBox(
        nullptr, QStringLiteral("Name"), QStringLiteral("Name:"), QStringLiteral("PRESET"), 255,
        [](const QString& text) { return QStringLiteral("%1 typed").arg(text.size()); });
    QVERIFY(seen);
    QCOMPARE(notes, (QStringList{QStringLiteral("6 typed"), QStringLiteral("2 typed"),
                                 QStringLiteral("1 typed")}));
    QCOMPARE(typed, std::optional<QString>(QStringLiteral("a")));
}

// Two boxes times two texts give four rows: one text is a single long line that has to wrap, the
// other is tall through its line breaks.
void QtDialogsTest::boxesWithLongTextsFitTheScreen_data() {
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("text");
    QString cjk;  // 3,000 characters as a list of what Windows-1251 lacks shows them
    // The range ends at 0x4E00 + 3000 = 0x59B8, well inside 16 bits, so the counter can't wrap
    // round. With a space after each character the text is 6000 long.
    for (char16_t c = 0x4E00; c < 0x4E00 + 3000; ++c) {
        cjk += QChar(c) + QLatin1Char(' ');
    }
    QStringList lines;
    for (int line = 1; line <= 200; ++line) {
        lines << QStringLiteral("line %1").arg(line);
    }
    for (const bool question : {false, true}) {
        const char* kind = question ? "question" : "message";
        QTest::addRow("%s, 3000 CJK characters", kind) << question << cjk;
        QTest::addRow("%s, 200 lines", kind) << question << lines.join(QLatin1Char('\n'));
    }
}

// However long the text, the box and its buttons stay within the screen's available part, and the
// whole text is behind "Show Details...".
void QtDialogsTest::boxesWithLongTextsFitTheScreen() {
    QFETCH(bool, question);
    QFETCH(QString, text);
    bool seen = false;
    QRect box;
    QRect room;
    QString shownText;
    QString details;
    whenShown<QMessageBox>(
        [&](QMessageBox* shown) {
            // The frame geometry includes the title bar and borders, so the check covers the whole
            // window and not just its contents. It is read while the box is still shown.
            box = shown->frameGeometry();
            room = shown->screen()->availableGeometry();
            shownText = shown->text();
            details = shown->detailedText();
            shown->button(question ? QMessageBox::No : QMessageBox::Ok)->click();
        },
        &seen);
    QtDialogs dialogs;
    if (question) {
        // The question brings details of its own, which have to follow the full text and not
        // replace it. The message in the other branch has none, yet its text must still appear in
        // the details.
        dialogs.askYesNoWithDetails(nullptr, QStringLiteral("Q"), text, QStringLiteral("more"));
    } else {
        dialogs.showMessage(nullptr, MessageKind::Error, QStringLiteral("M"), text);
    }
    QVERIFY(seen);
    // On failure the message gives the size and place of the box and the size of the room it had.
    QVERIFY2(room.contains(box), qPrintable(QStringLiteral("%1 x %2 at %3,%4 on %5 x %6")
                                                .arg(box.width())
                                                .arg(box.height())
                                                .arg(box.x())
                                                .arg(box.y())
                                                .arg(room.width())
                                                .arg(room.height())));
    // Both texts are too long to show whole, so the box must hold a shortened one.
    QVERIFY(shownText.size() < text.size());
    // The last character shown is left out of the comparison, as it need not come from the text.
    // What stands before it must be the unchanged beginning of the text.
    QVERIFY(text.startsWith(shownText.chopped(1)));
    // The shortened text loses nothing, because the details open with the full one.
    QVERIFY(details.startsWith(text));
    if (question) {
        QVERIFY(details.endsWith(QStringLiteral("more")));
    }
}

// The macro supplies main with a QApplication, which the widgets need. The moc file is included
// below because the test class is declared in a source file and not in a header.
QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
