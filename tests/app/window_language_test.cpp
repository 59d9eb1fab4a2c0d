// SPDX-License-Identifier: GPL-3.0-or-later
// The window's language as the operator meets it: the boxes, questions and lines the window shows
// itself follow the language button, their titles follow one pattern in each language, the button
// says what it does in both languages, and the choice is kept for the next run.
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest/QTest>
#include <chrono>

#include "app/window_memory.h"

namespace zmu::test {
namespace {

// The languages the window kept for the next run, in order (true: Russian).
std::vector<bool> keptRussian(const WindowFixture& f) {
    std::vector<bool> russian;
    for (const WindowSettings& kept : f.keptSettings) {
        russian.push_back(kept.language == TextLanguage::Russian);
    }
    return russian;
}

// What the operator meets in one language: the texts of the boxes and their titles.
struct LanguageExpectation {
    bool russian;
    QString applicationTitle;
    QString question;  // the format's confirmation
    QString questionTitle;
    QString discardEdits;  // the question before a click in the list clears typed text
    QString cannotCreate;  // %1: the file
    QString namePromptTitle;
    QString noLink;
    QString attentionTitle;
    QString savedLine;  // %1: the file
};

LanguageExpectation expectation(bool russian) {
    if (russian) {
        return {true,
                QStringLiteral(" З М У"),
                QStringLiteral("Все данные будут потеряны. Продолжить?"),
                QString(),
                QStringLiteral("В окне текста есть правки, не записанные ни в зону, ни в файл. "
                               "Отбросить их?"),
                QStringLiteral("Не удаётся создать файл %1"),
                QStringLiteral("   Имя программы"),
                QStringLiteral("НЕТ СВЯЗИ с USB"),
                QStringLiteral("Внимание"),
                QStringLiteral("% Записано в файл %1")};
    }
    // The English window keeps the texts and titles the program has always shown.
    return {false,
            QStringLiteral("  Z M U"),
            QStringLiteral("All data will be lost. Continue?"),
            QString(),
            QStringLiteral("The text area holds edits that were not written to a zone or a file. "
                           "Discard them?"),
            QStringLiteral("Cannot create file %1"),
            QStringLiteral("   Name programm"),
            QStringLiteral("NO LINK with USB "),
            QStringLiteral("Attention"),
            QStringLiteral("% Written to file %1")};
}

void clickLanguageButton(TForm1& window) {
    post(clickOn(window.btnLang));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace

class WindowLanguageTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void boxesQuestionsAndLinesFollowTheLanguage_data();
    void boxesQuestionsAndLinesFollowTheLanguage();
    void languageButtonSaysWhatItDoesInBothLanguages();
    void languageChoiceIsKeptForTheNextRun();
    void windowOpensInTheLanguageKept();
    void settingsComeBackAsKept();
};

void WindowLanguageTest::initTestCase() {
    // The settings test writes to a folder of its own, never to the user's settings.
    QStandardPaths::setTestModeEnabled(true);
}

void WindowLanguageTest::boxesQuestionsAndLinesFollowTheLanguage_data() {
    QTest::addColumn<bool>("russian");
    QTest::newRow("English") << false;
    QTest::newRow("Russian") << true;
}

void WindowLanguageTest::boxesQuestionsAndLinesFollowTheLanguage() {
    QFETCH(bool, russian);
    const LanguageExpectation expected = expectation(russian);
    WindowFixture f;
    TForm1& w = f.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(f.connect());
    if (russian) {
        clickLanguageButton(w);
    }
    QCOMPARE(w.russianShown(), russian);
    QCOMPARE(w.applicationTitle(), expected.applicationTitle);

    // A confirmation, answered No.
    f.dialogs.answerYesNo(false);
    w.btnALLclea->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.questions().size(), std::size_t{1});
    QCOMPARE(f.dialogs.questions()[0].caption, expected.questionTitle);
    QCOMPARE(f.dialogs.questions()[0].text, expected.question);

    // The name prompt of a zone write.
    w.setMemoText("N1 X5\r\n");
    f.dialogs.answerInput(QStringLiteral("SHAFT"));
    w.btnKwr->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.inputs().size(), std::size_t{1});
    QCOMPARE(f.dialogs.inputs()[0].caption, expected.namePromptTitle);

    // An error box, with the application title.
    QTemporaryDir dir;
    const QString unreachable = dir.filePath(QStringLiteral("no-such-folder/A.TXT"));
    f.dialogs.answerSave(unreachable);
    w.btnKsave->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.messages().size(), std::size_t{1});
    QCOMPARE(f.dialogs.messages()[0].caption, expected.applicationTitle);
    QCOMPARE(f.dialogs.messages()[0].text, expected.cannotCreate.arg(unreachable));
    QVERIFY(!w.mtext->toPlainText().contains(expected.savedLine.arg(unreachable)));  // not saved

    // A line the window adds to the text area.
    const QString saved = dir.filePath(QStringLiteral("B.TXT"));
    f.dialogs.answerSave(saved);
    w.btnKsave->click();
    waitUntilIdle(w);
    QCOMPARE(w.mtext->document()->lastBlock().previous().text(), expected.savedLine.arg(saved));

    // Save ALL ZMU says where the image went in the same words.
    const QString image = dir.filePath(QStringLiteral("C.zmu"));
    f.dialogs.answerSave(image);
    w.btnALLrd->click();
    waitUntilIdle(w);
    QCOMPARE(w.mtext->document()->lastBlock().previous().text(), expected.savedLine.arg(image));

    // The question before typed text is lost, asked when the operator clicks another zone.
    w.mtext->setFocus();
    typeText(w, QStringLiteral("N2"));
    QVERIFY(w.hasUnsavedEdits());
    f.dialogs.answerYesNo(false);
    post(clickOnZone(w, 2));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The click waits to see whether a double click follows before it asks about the edits.
    letTimePass(w, std::chrono::milliseconds(QApplication::doubleClickInterval()));
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.questions().size(), std::size_t{2});
    QCOMPARE(f.dialogs.questions()[1].caption, expected.applicationTitle);
    QCOMPARE(f.dialogs.questions()[1].text, expected.discardEdits);

    // A failed device operation.
    w.clearMemo();
    f.emulator.unplug();
    w.btnKrd->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.messages().size(), std::size_t{2});
    QCOMPARE(f.dialogs.messages()[1].caption, expected.attentionTitle);
    QCOMPARE(f.dialogs.messages()[1].text, expected.noLink);
    QCOMPARE(f.dialogs.unansweredCalls(), 0);
}

void WindowLanguageTest::languageButtonSaysWhatItDoesInBothLanguages() {
    WindowFixture f;
    TForm1& w = f.window();
    QTextDocument shown;
    shown.setHtml(w.btnLang->toolTip());
    const QString tip = shown.toPlainText();
    QVERIFY2(tip.contains(QStringLiteral("Window language")), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("Язык окна")), qPrintable(tip));
    // The same tip whatever the window shows.
    clickLanguageButton(w);
    QVERIFY(w.russianShown());
    shown.setHtml(w.btnLang->toolTip());
    QCOMPARE(shown.toPlainText(), tip);
}

void WindowLanguageTest::languageChoiceIsKeptForTheNextRun() {
    WindowFixture f;
    TForm1& w = f.window();
    // Opening in English is not a choice of the operator's: nothing is kept.
    QVERIFY(keptRussian(f).empty());
    clickLanguageButton(w);
    QCOMPARE(keptRussian(f), std::vector<bool>{true});
    clickLanguageButton(w);
    QCOMPARE(keptRussian(f), (std::vector<bool>{true, false}));
}

void WindowLanguageTest::windowOpensInTheLanguageKept() {
    WindowFixture f({.startInRussian = true});
    TForm1& w = f.window();
    QVERIFY(w.russianShown());
    QCOMPARE(w.windowTitle(), QStringLiteral(" З М У"));
    QCOMPARE(w.btnKrd->text(), QStringLiteral("Прочитать из ЗМУ"));
    QVERIFY(keptRussian(f).empty());  // opening does not overwrite the choice
    // Boxes are Russian from the start.
    f.dialogs.answerYesNo(false);
    w.btnALLclea->click();
    waitUntilIdle(w);
    QCOMPARE(f.dialogs.questions().at(0).text,
             QStringLiteral("Все данные будут потеряны. Продолжить?"));
    // One click goes back to English, and that is kept.
    clickLanguageButton(w);
    QVERIFY(!w.russianShown());
    QCOMPARE(w.btnKrd->text(), QStringLiteral("Read from ZONE"));
    QCOMPARE(keptRussian(f), std::vector<bool>{false});
}

// Every setting comes back as kept; a kind's folder that is gone is the home folder, and a file
// that is gone is not offered.
void WindowLanguageTest::settingsComeBackAsKept() {
    QTemporaryDir texts;
    QTemporaryDir images;
    const QString textFile = texts.filePath(QStringLiteral("A.TXT"));
    writeFileBytes(textFile, "X1\r\n");
    WindowSettings kept;
    kept.programText = {texts.path(), textFile};
    kept.cassetteImage = {images.path(), images.filePath(QStringLiteral("GONE.zmu"))};
    kept.textPixelSize = 21;
    kept.language = TextLanguage::Russian;
    kept.readBackWholeCassette = true;
    saveWindowSettings(kept);
    WindowSettings loaded = loadWindowSettings();
    QCOMPARE(loaded.programText.folder, texts.path());
    QCOMPARE(loaded.programText.file, textFile);
    QCOMPARE(loaded.cassetteImage.folder, images.path());
    QVERIFY(loaded.cassetteImage.file.isEmpty());
    QCOMPARE(loaded.textPixelSize, 21);
    QCOMPARE(loaded.language, TextLanguage::Russian);
    QVERIFY(loaded.readBackWholeCassette);

    kept.language = TextLanguage::English;
    kept.readBackWholeCassette = false;
    kept.cassetteImage.folder = images.filePath(QStringLiteral("gone"));
    saveWindowSettings(kept);
    loaded = loadWindowSettings();
    QCOMPARE(loaded.language, TextLanguage::English);
    QVERIFY(!loaded.readBackWholeCassette);
    QCOMPARE(loaded.cassetteImage.folder, QDir::homePath());
}

}  // namespace zmu::test

QTEST_MAIN(zmu::test::WindowLanguageTest)
#include "window_language_test.moc"
