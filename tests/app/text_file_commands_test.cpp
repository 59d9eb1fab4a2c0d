// SPDX-License-Identifier: GPL-3.0-or-later
// Loading program text files into the text area and saving it, as the operator does.
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/Uglob.h"
#include "session/demo_cassette.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {
namespace {

// "%¦L¦LT- =+T+¦¦+¦=L !!!", the line a load appends when the text does not parse.
const std::string kLoadFailedLine = cp("%¦L¦LT- =+T+¦¦+¦=L !!!");

// The end follows the last line too: {"X1", "Z2"} with "\r\n" gives "X1\r\nZ2\r\n", and no lines
// give an empty text.
std::string withLineEnds(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

// Serves both as the source of the file bytes and as the lines expected after a load, so the two
// cannot drift apart.
const std::vector<std::string>& programLines() {
    return samplePrograms().front().lines;
}

}  // namespace

// Each test builds its own window fixture and follows one pattern: queue the dialog's answer,
// click Load or Save, wait until the window is idle, then check text, messages and files. The
// answer has to be queued before the click, since a box that finds none fails the test. A slot
// ending in _data supplies the rows for the slot of the same name.
class TextFileCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void loadGivesTheSameLinesWhateverTheLineEnds_data();
    void loadGivesTheSameLinesWhateverTheLineEnds();
    void zoneTextSavedAndLoadedBackIsUnchanged();
    void typedTextIsSavedWithCrLfAfterEveryLine_data();
    void typedTextIsSavedWithCrLfAfterEveryLine();
    void loadOfAMissingFileTellsTheUser();
    void fileThatIsNotTextIsRefusedAndTheTextKept();
    void unparsableFileIsMarkedWithTheFailureLine();
    void badFrameNumberInAFileShowsTheConversionMessage();
    void cancelledDialogsChangeNothing();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
};

void TextFileCommandsTest::loadGivesTheSameLinesWhateverTheLineEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    const std::vector<std::string>& lines = programLines();
    QTest::newRow("CR LF") << QByteArray::fromStdString(withLineEnds(lines, "\r\n"));
    QTest::newRow("LF only") << QByteArray::fromStdString(withLineEnds(lines, "\n"));
    QTest::newRow("CR only") << QByteArray::fromStdString(withLineEnds(lines, "\r"));
    // Cuts the last "\n", so the final program line ends with the file. Removing one character is
    // enough only because this row uses a one-character line end; after "\r\n" a CR would remain.
    QTest::newRow("no final line end") << QByteArray::fromStdString(
        withLineEnds(lines, "\n").substr(0, withLineEnds(lines, "\n").size() - 1));
}

// A binary file would load as an empty text: a zero byte anywhere makes it no program text file.
void TextFileCommandsTest::fileThatIsNotTextIsRefusedAndTheTextKept() {
    WindowFixture f;
    TForm1& w = f.window();
    w.setMemoText("X100\r\n");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("A.ZMU"));
    // The zero byte comes after a complete, valid program, so a check of the file's beginning
    // alone would miss it. It is built with std::string(1, '\0') because a literal converted to
    // std::string would stop at the zero.
    writeFileBytes(source, withLineEnds(programLines(), "\r\n") + std::string(1, '\0') + "X5\r\n");

    f.dialogs.answerOpen(source);
    w.btnKload->click();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QVERIFY2(f.dialogs.messages()[0].text.startsWith(QStringLiteral("File ") + source +
                                                     QStringLiteral(" holds a zero byte")),
             qPrintable(f.dialogs.messages()[0].text));
    // The earlier text survives this refusal, whereas a file that cannot be opened leaves the text
    // area empty.
    QCOMPARE(w.memoText(), std::string("X100\r\n"));
}

void TextFileCommandsTest::loadGivesTheSameLinesWhateverTheLineEnds() {
    QFETCH(QByteArray, bytes);
    WindowFixture f;
    ZoneNames names;
    // The name holds Cyrillic letters and a space, and the save box below must offer it unchanged.
    names[4] = cp("ВАЛ 12");
    writeCatalogToCassette(f.emulator, names);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    selectZone(w, 4);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("VAL12.TXT"));
    writeFileBytes(source, bytes.toStdString());

    f.dialogs.answerOpen(source);
    w.btnKload->click();
    waitUntilIdle(w);

    QCOMPARE(w.memoLines(), programLines());
    // The tag is 0 after a text that parses; the unparsable file further down leaves 1.
    QCOMPARE(w.mtextTag, 0);
    QCOMPARE(w.OpenD.fileName, source);
    QVERIFY(f.dialogs.messages().empty());

    // Saved back with CR LF after every line, offered under the selected zone's name.
    const QString copy = dir.filePath(QStringLiteral("COPY.TXT"));
    f.dialogs.answerSave(copy);
    w.btnKsave->click();
    waitUntilIdle(w);
    // The record was made before the answer was applied, so this is the name the window proposed,
    // not the path of the copy.
    QCOMPARE(f.dialogs.saveCalls().at(0).state.fileName, shown(cp("ВАЛ 12")));
    // The same bytes are expected for every row, so a file loaded with bare CR or LF is also
    // written back with CR LF.
    QCOMPARE(readFileBytes(copy), std::optional(withLineEnds(programLines(), "\r\n")));
}

void TextFileCommandsTest::zoneTextSavedAndLoadedBackIsUnchanged() {
    WindowFixture f;
    loadDemoCassette(f.emulator);
    QVERIFY(f.connect());
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("VAL12.TXT"));

    selectZone(w, 11);
    w.btnKrd->click();
    waitUntilIdle(w);
    // Taken before the save in both forms: the bytes to compare with the file, the lines to
    // compare with the text loaded back.
    const std::vector<std::string> read = w.memoLines();
    const std::string text = w.memoText();
    f.dialogs.answerSave(file);
    w.btnKsave->click();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.saveCalls().at(0).state.fileName, QStringLiteral("VAL12"));
    QCOMPARE(readFileBytes(file), std::optional(text));

    selectZone(w, 11);
    f.dialogs.answerOpen(file);
    w.btnKload->click();
    waitUntilIdle(w);
    QCOMPARE(w.memoLines(), read);

    // An unnamed zone offers an empty file name.
    selectZone(w, 49);
    // Cancelling is enough here, as the box is recorded with its proposed name whatever the
    // answer, and no file is written.
    f.dialogs.cancelSave();
    w.btnKsave->click();
    waitUntilIdle(w);
    // Index 1 is this second save box; index 0 is the one answered for zone 11.
    QCOMPARE(f.dialogs.saveCalls().at(1).state.fileName, QString());
}

// The first two rows expect the same file from different typing: "X1\nZ2" and "X1\nZ2\n" both
// become "X1\r\nZ2\r\n". An empty entry at the end therefore adds no blank line, while one in the
// middle does.
void TextFileCommandsTest::typedTextIsSavedWithCrLfAfterEveryLine_data() {
    QTest::addColumn<QStringList>("typedLines");  // each typed, then Return between them
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no final line end")
        << QStringList{QStringLiteral("X1"), QStringLiteral("Z2")} << QByteArray("X1\r\nZ2\r\n");
    QTest::newRow("final line end typed")
        << QStringList{QStringLiteral("X1"), QStringLiteral("Z2"), QString()}
        << QByteArray("X1\r\nZ2\r\n");
    QTest::newRow("blank line kept")
        << QStringList{QStringLiteral("X1"), QString(), QStringLiteral("Z2")}
        << QByteArray("X1\r\n\r\nZ2\r\n");
    QTest::newRow("one line") << QStringList{QStringLiteral("N5 M30")} << QByteArray("N5 M30\r\n");
}

// The file ends with a line end whether or not the operator typed one.
void TextFileCommandsTest::typedTextIsSavedWithCrLfAfterEveryLine() {
    QFETCH(QStringList, typedLines);
    QFETCH(QByteArray, file);
    WindowFixture f;
    TForm1& w = f.window();
    w.show();
    w.setMemoText("");
    w.mtext->setFocus();
    // join puts a line end between the entries and none after the last, so only a row with an
    // empty last entry types a final one.
    typeText(w, typedLines.join(QLatin1Char('\n')));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TYPED.TXT"));
    f.dialogs.answerSave(path);
    w.btnKsave->click();
    waitUntilIdle(w);

    QVERIFY(f.dialogs.messages().empty());
    QCOMPARE(readFileBytes(path), std::optional(file.toStdString()));
}

void TextFileCommandsTest::loadOfAMissingFileTellsTheUser() {
    WindowFixture f;
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("NOPE.TXT"));
    w.setMemoText("X100\r\n");

    f.dialogs.answerOpen(missing);
    w.btnKload->click();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Error);
    QCOMPARE(f.dialogs.messages()[0].caption, w.applicationTitle());
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("Cannot open file ") + missing);
    // The failed load has still cleared the old text, and the path picked stays in OpenD.
    QVERIFY(w.memoText().empty());
    QCOMPARE(w.OpenD.fileName, missing);
}

void TextFileCommandsTest::unparsableFileIsMarkedWithTheFailureLine() {
    WindowFixture f;
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("BAD.TXT"));
    writeFileBytes(file, "x2000.5 z7\r\nN5 M3\r\n");

    f.dialogs.answerOpen(file);
    w.btnKload->click();
    waitUntilIdle(w);

    const std::vector<std::string> expected{"x2000.5 z7", "N5 M3", "%???? X2000.5 Z7",
                                            kLoadFailedLine};
    QCOMPARE(w.memoLines(), expected);
    // The size counts bytes, and the line has 22 characters, so this holds only with one byte per
    // character. In UTF-8 each "¦" would take two and the line would be longer.
    QCOMPARE(w.memoLines().back().size(), std::size_t{22});
    QCOMPARE(w.mtextTag, 1);
    QVERIFY(f.dialogs.messages().empty());
}

// The frame number is read from what follows the N, and the message quotes it with a zero in
// front: "N1A" is reported as '01A'. The lines stay in the text area without a failure line,
// unlike the unparsable file above.
void TextFileCommandsTest::badFrameNumberInAFileShowsTheConversionMessage() {
    WindowFixture f;
    TForm1& w = f.window();
    w.show();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("N1A.TXT"));
    writeFileBytes(file, "X1\nN1A X5\n");

    f.dialogs.answerOpen(file);
    w.btnKload->click();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].caption, w.applicationTitle());
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("'01A' is not a valid integer value"));
    QCOMPARE(w.memoLines(), (std::vector<std::string>{"X1", "N1A X5"}));
    QCOMPARE(w.OpenD.fileName, file);
}

// Load and Save are both dismissed in the same window, so a trace left by either one shows in the
// checks at the end.
void TextFileCommandsTest::cancelledDialogsChangeNothing() {
    WindowFixture f;
    TForm1& w = f.window();
    w.show();
    w.setMemoText("X100\r\nZ200\r\n");
    const std::string before = w.memoText();

    f.dialogs.cancelOpen();
    w.btnKload->click();
    waitUntilIdle(w);
    f.dialogs.cancelSave();
    w.btnKsave->click();
    waitUntilIdle(w);

    QCOMPARE(w.memoText(), before);
    QVERIFY(f.keptSettings.empty());  // no last file or folder changed
    QVERIFY(QDir(f.programDir()).isEmpty());
    QVERIFY(f.dialogs.messages().empty());
}

void TextFileCommandsTest::failedSaveIsReported_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("folder missing")
        << QStringLiteral("no such folder/A.TXT") << QStringLiteral("Cannot create file ");
    // Saving renames a new file over the old one: a device must be refused, never replaced.
    QTest::newRow("a device") << QStringLiteral("/dev/full")
                              << QStringLiteral("Cannot create file ");
}

void TextFileCommandsTest::failedSaveIsReported() {
    QFETCH(QString, target);
#ifdef Q_OS_WIN
    // Skips the row before any window or folder is made, since the path names a device only on
    // other systems.
    if (target.startsWith(QStringLiteral("/dev/"))) {
        QSKIP("Windows has no device files such as /dev/full");
    }
#endif
    QFETCH(QString, messageStart);
    QTemporaryDir dir;
    // A relative target lands in the temporary folder, where "no such folder" was never created,
    // so the file cannot be created there. The device path is used as it stands.
    const QString path = target.startsWith('/') ? target : dir.filePath(target);
    WindowFixture f;
    TForm1& w = f.window();
    w.show();
    w.setMemoText("X100\r\n");

    f.dialogs.answerSave(path);
    w.btnKsave->click();
    waitUntilIdle(w);

    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].kind, MessageKind::Error);
    QCOMPARE(f.dialogs.messages()[0].caption, w.applicationTitle());
    QCOMPARE(f.dialogs.messages()[0].text, messageStart + path);
    // A failed save must not cost the operator the text, which is still there to be saved
    // elsewhere.
    QCOMPARE(w.memoText(), std::string("X100\r\n"));
    // Checked for the device row alone: a regular file at that path would mean the save had put
    // its new file in the device's place.
    if (target.startsWith('/')) {
        QVERIFY(!QFileInfo(path).isFile());
    }
}

}  // namespace zmu::test

// QTEST_MAIN supplies main(), which runs the private slots. The class with Q_OBJECT is defined in
// a .cpp, so its moc output has to be included after the definition.
QTEST_MAIN(zmu::test::TextFileCommandsTest)
#include "text_file_commands_test.moc"
