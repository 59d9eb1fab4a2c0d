// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a cassette image file instead of the adapter, as "zmu IMAGE" opens it: the title
// names the file, the zone list shows the file's names, a zone read shows what zmutool extracts,
// and a file that is read-only is never changed.
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <memory>
#include <sstream>

#include "app/Uglob.h"
#include "codec/cp1251.h"
#include "session/demo_cassette.h"
#include "session/offline_cassette.h"
#include "storage/image_file_store.h"
#include "storage/text_file.h"
#include "tests/app/command_test_support.h"
#include "tests/app/operator_verbs.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"
#include "tools/zmutool/commands.h"

namespace zmu::test {
namespace {

const QColor kGreen(0, 128, 0);

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ToolRun zmutool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.exitCode = tool::runZmutool(args, tool::Io{out, err});
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::vector<std::string> lines(const std::string& text, const std::string& end) {
    std::vector<std::string> split;
    std::size_t start = 0;
    for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
        split.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    return split;
}

// An image made as the operator would make one: "zmutool new", then the sample program of zone
// 102 put into it with its name.
QString makeImage(const QTemporaryDir& dir) {
    const std::string image = dir.filePath(QStringLiteral("shop floor.zmu")).toStdString();
    const SampleProgram& sample = samplePrograms()[1];
    const std::string program = dir.filePath(QStringLiteral("program.TXT")).toStdString();
    writeFileBytes(QString::fromStdString(program), joinTextLines(sample.lines));
    if (zmutool({"new", image}).exitCode != 0 ||
        zmutool({"put", image, "102", program, "--name", cp1251::toUtf8(sample.name)}).exitCode !=
            0) {
        qFatal("zmutool cannot make the test image");
    }
    return QString::fromStdString(image);
}

// The window as "zmu IMAGE" builds it: the image behind an emulated adapter, the title and the
// read-only state from the opened file. The link monitor's timer is stopped; tick() runs it.
class OfflineWindow {
  public:
    explicit OfflineWindow(const QString& imagePath) {
        std::string problem;
        std::optional<ImageFileStore> store =
            ImageFileStore::open(imagePath.toStdString(), "zmu", problem);
        if (!store) {
            qFatal("the test image does not open: %s", problem.c_str());
        }
        const OfflineImage image{QString::fromStdString(store->path()),
                                 QString::fromStdString(store->readOnlyReason())};
        adapter_ =
            std::make_unique<ImageFileAdapter>(std::make_shared<ImageFileStore>(std::move(*store)));
        WindowSettings settings;
        settings.programText.folder = programDir_.path();
        settings.cassetteImage.folder = programDir_.path();
        window_ = std::make_unique<TForm1>(
            WindowEnvironment{*adapter_, dialogs, appClock, linkClock, settings, {}, image});
        window_->Timer1->stop();
    }

    TForm1& window() { return *window_; }
    void tick() {
        window_->Timer1Timer();
        waitUntilIdle(*window_);
    }
    QColor usbColour() const { return window_->usbOn->palette().color(QPalette::Window); }
    QColor zmuColour() const { return window_->zmuOn->palette().color(QPalette::Window); }
    // Shows the window and brings the link up, as the first ticks of the timer do.
    void open() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        tick();
        tick();
    }

    ScriptedDialogs dialogs;
    FixedAppClock appClock;
    SteppingLinkClock linkClock;

  private:
    QTemporaryDir programDir_;
    std::unique_ptr<ImageFileAdapter> adapter_;
    std::unique_ptr<TForm1> window_;
};

// A click as the platform delivers it, carried out once the window takes its events, and the
// command it starts run to its end.
void clickAndWait(TForm1& window, const Click& click) {
    post(click);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    waitUntilIdle(window);
}

}  // namespace

class OfflineWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void titleNamesTheImageAndTheListShowsItsNames();
    void zoneReadShowsTheTextZmutoolExtracts();
    void writtenZoneAndNameAreInTheFileAtOnce();
    void readOnlyImageDisablesEveryChange_data();
    void readOnlyImageDisablesEveryChange();
    void saveAllOntoTheOpenImageIsRefused();
};

void OfflineWindowTest::titleNamesTheImageAndTheListShowsItsNames() {
    QTemporaryDir dir;
    const QString image = makeImage(dir);
    OfflineWindow f(image);
    TForm1& w = f.window();
    QVERIFY(w.windowTitle().contains(QStringLiteral("shop floor.zmu")));
    QVERIFY(!w.windowTitle().contains(QStringLiteral("read-only")));

    f.open();

    QCOMPARE(f.usbColour(), kGreen);
    QCOMPARE(f.zmuColour(), kGreen);
    QCOMPARE(nameOf(f.window(), 1), QStringLiteral("ВТУЛКА 40"));
    for (int zone = 0; zone < kZoneCount; ++zone) {
        if (zone != 1) {
            QCOMPARE(nameOf(f.window(), zone), QString());
        }
    }
    QVERIFY(f.dialogs.messages().empty());
}

void OfflineWindowTest::zoneReadShowsTheTextZmutoolExtracts() {
    QTemporaryDir dir;
    const QString image = makeImage(dir);
    OfflineWindow f(image);
    TForm1& w = f.window();
    f.open();

    clickAndWait(w, clickOnZone(w, 1));
    QCOMPARE(w.controller().currentZone(), 1);
    clickAndWait(w, clickOn(w.btnKrd));

    const ToolRun extract = zmutool({"extract", image.toStdString(), "102"});
    QCOMPARE(extract.exitCode, 0);
    const std::vector<std::string> expected = lines(extract.out, "\r\n");
    QVERIFY(expected.size() > 5);
    QTRY_VERIFY(w.memoLines() == expected);
    QVERIFY(f.dialogs.messages().empty());
}

void OfflineWindowTest::writtenZoneAndNameAreInTheFileAtOnce() {
    QTemporaryDir dir;
    const QString image = makeImage(dir);
    OfflineWindow f(image);
    TForm1& w = f.window();
    f.open();

    clickAndWait(w, clickOnZone(w, 1));
    clickAndWait(w, clickOn(w.btnKrd));
    const std::vector<std::string> program = w.memoLines();
    QVERIFY(program.size() > 5);

    clickAndWait(w, clickOnZone(w, 4));
    w.setMemoText(joinTextLines(program));
    f.dialogs.answerInput(QStringLiteral("ВАЛ 12"));
    clickAndWait(w, clickOn(w.btnKwr));
    QTRY_COMPARE(w.memoLines().back(), cp1251::fromUtf8("% О. К."));

    const ToolRun list = zmutool({"list", image.toStdString()});
    QCOMPARE(list.exitCode, 0);
    const std::vector<std::string> listed = lines(list.out, "\n");
    QCOMPARE(listed.size(), std::size_t{kZoneCount});
    QCOMPARE(listed[4], std::string("105\tВАЛ 12\tok"));
    QCOMPARE(listed[1], std::string("102\tВТУЛКА 40\tok"));
    const ToolRun extract = zmutool({"extract", image.toStdString(), "105"});
    QCOMPARE(extract.exitCode, 0);
    QCOMPARE(lines(extract.out, "\r\n"), program);
    QCOMPARE(nameOf(f.window(), 4), QStringLiteral("ВАЛ 12"));
}

void OfflineWindowTest::readOnlyImageDisablesEveryChange_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Write to ZONE") << QStringLiteral("btnKwr");
    QTest::newRow("Load ALL ZMU") << QStringLiteral("btnALLwr");
    QTest::newRow("Format ZMU") << QStringLiteral("btnALLclea");
}

void OfflineWindowTest::readOnlyImageDisablesEveryChange() {
    QFETCH(QString, button);
    QTemporaryDir dir;
    const QString image = makeImage(dir);
    QVERIFY(::chmod(QFile::encodeName(image).constData(), 0444) == 0);
    const std::optional<std::string> before = readFileBytes(image);
    QVERIFY(before.has_value());
    OfflineWindow f(image);
    TForm1& w = f.window();
    QVERIFY(w.windowTitle().contains(QStringLiteral("shop floor.zmu")));
    QVERIFY(w.windowTitle().contains(QStringLiteral("(read-only)")));
    f.open();
    QCOMPARE(f.zmuColour(), kGreen);
    QCOMPARE(nameOf(f.window(), 1), QStringLiteral("ВТУЛКА 40"));

    // Reading still works on a read-only image.
    clickAndWait(w, clickOnZone(w, 1));
    clickAndWait(w, clickOn(w.btnKrd));
    QTRY_VERIFY(w.memoLines().size() > 5);
    const std::vector<std::string> text = w.memoLines();

    // The button that would change the image stays disabled, also after a command re-enabled the
    // others, and its tooltip says why.
    QPushButton* target = w.findChild<QPushButton*>(button);
    QVERIFY(target != nullptr);
    QVERIFY(!target->isEnabled());
    QVERIFY(w.btnKrd->isEnabled());
    const QString why = target->toolTip();
    QVERIFY2(why.contains(QStringLiteral("read-only")), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("floor.zmu")), qPrintable(why));
    clickAndWait(w, clickOn(target));

    // The click did nothing: nothing was asked, nothing written, the text kept.
    QVERIFY(f.dialogs.messages().empty());
    QVERIFY(f.dialogs.questions().empty());
    QVERIFY(f.dialogs.inputs().empty());
    QVERIFY(f.dialogs.openCalls().empty());
    QCOMPARE(w.memoLines(), text);
    QVERIFY(readFileBytes(image) == before);
    QCOMPARE(nameOf(f.window(), 1), QStringLiteral("ВТУЛКА 40"));
    QVERIFY(::chmod(QFile::encodeName(image).constData(), 0644) == 0);
}

// Saved over by "Save ALL ZMU", the image would be written back from the window's memory on the
// next change, and the save lost; so it is refused and the image kept.
void OfflineWindowTest::saveAllOntoTheOpenImageIsRefused() {
    QTemporaryDir dir;
    const QString image = makeImage(dir);
    const std::optional<std::string> before = readFileBytes(image);
    OfflineWindow f(image);
    TForm1& w = f.window();
    f.open();

    f.dialogs.answerSave(image);
    clickAndWait(w, clickOn(w.btnALLrd));

    QTRY_COMPARE(f.dialogs.messages().size(), std::size_t{1});
    const QString message = f.dialogs.messages()[0].text;
    QVERIFY2(message.contains(QStringLiteral("is open in zmu")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Nothing was saved")), qPrintable(message));
    QVERIFY(readFileBytes(image) == before);
    QCOMPARE(nameOf(f.window(), 1), QStringLiteral("ВТУЛКА 40"));
}

}  // namespace zmu::test

QTEST_MAIN(zmu::test::OfflineWindowTest)
#include "offline_window_test.moc"
