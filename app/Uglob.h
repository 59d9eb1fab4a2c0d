// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the zone list, the text area, the command panel and every command's handler.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_clock.h"
#include "app/command_lifecycle.h"
#include "app/diagnostic_texts.h"
#include "app/dialogs.h"
#include "app/link_indicators.h"
#include "app/link_reports.h"
#include "app/text_area.h"
#include "app/window_archive.h"
#include "app/window_language.h"
#include "app/window_settings.h"
#include "app/zone_list_view.h"
#include "session/archive_recorder.h"
#include "session/cassette_controller.h"
#include "session/command_reporter.h"
#include "storage/cassette_image.h"
#include "storage/catalog.h"

class QAction;
class QCheckBox;
class QListWidget;
class QCloseEvent;
class QResizeEvent;
class QEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zmu {

struct ArchivedProgram;

// The cassette image file that the window works on in place of a cassette.
struct OfflineImage {
    QString path;
    // Why changes cannot be written to the file; empty when they are.
    QString readOnlyReason;
};

// What the window needs from the world outside the program.
struct WindowEnvironment {
    HidBackend& hid;
    Dialogs& dialogs;
    AppClock& clock;
    LinkClock& linkClock;
    // The settings kept by the last run; the window owns them from then on.
    WindowSettings settings = {};
    // Keeps the settings for the next run, called at each change; without it a change lasts until
    // the window closes.
    std::function<void(const WindowSettings&)> keepSettings = {};
    // Set when the "cassette" is an image file, which the title then names.
    std::optional<OfflineImage> image = std::nullopt;
    // The cassette is emulated (the demo): the window says so, and nothing written is kept.
    bool demo = false;
    // Why the adapter could not be opened because another program has it, as the end of a
    // sentence about the adapter ("is in use by zmutool device save (process 12 on host); ...");
    // empty when it could. The USB indicator's tooltip says it while it lasts.
    std::function<std::string()> adapterRefusal = {};
    // Opens the program archive History shows and the commands record into, for the folder and
    // the recording the settings choose, at the start and whenever the operator changes them;
    // without it the window has no archive.
    OpenWindowArchive openArchive = {};
    // The image file opened as the cassette as it was opened, recorded when the window opens.
    std::optional<CassetteImage> openedImage = std::nullopt;
};

// The window is a view of the cassette controller: its handlers ask the dialogs, run the
// controller's commands (those that move blocks on a worker thread) and show what they report.
class TForm1 : public QWidget, private CommandReporter {
    Q_OBJECT

  public:
    explicit TForm1(WindowEnvironment env, QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, named as the program and its tests know them (also their object names).
    QWidget* PanelUPR = nullptr;
    QTableWidget* TAB = nullptr;
    QWidget* PanelBot = nullptr;
    QPushButton* btnKrd = nullptr;
    QPushButton* btnKsave = nullptr;
    QPushButton* btnKload = nullptr;
    QPushButton* btnKwr = nullptr;
    QTimer* Timer1 = nullptr;
    QPlainTextEdit* mtext = nullptr;
    QPushButton* btnALLrd = nullptr;
    QPushButton* btnALLwr = nullptr;
    QPushButton* btnALLclea = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QCheckBox* view_pusto = nullptr;
    QPushButton* exit = nullptr;
    QLabel* usbOn = nullptr;
    QLabel* zmuOn = nullptr;
    QPushButton* btnLang = nullptr;
    QLabel* demoLine = nullptr;  // only in the demo: says the cassette is emulated
    FileDialogState OpenD;
    FileDialogState SaveD;
    // The zone list's context menu: comparisons, and the read-back of whole-cassette writes.
    QAction* actCompareImage = nullptr;           // "actCompareImage"
    QAction* actCompareFile = nullptr;            // "actCompareFile"
    QAction* actReadBackWholeCassette = nullptr;  // "actReadBackWholeCassette", checkable
    // The text area's program into the zone under the pointer (zone_menu.cpp).
    QAction* actWriteTextToZone = nullptr;  // "actWriteTextToZone"
    // And the link's diagnosis (link_diagnostics_commands.cpp).
    QAction* actSaveLinkLog = nullptr;      // "actSaveLinkLog"
    QAction* actAdapterSelfTest = nullptr;  // "actAdapterSelfTest"
    // And the archive's versions of the selected zone, also on Ctrl+H (history_commands.cpp).
    QAction* actHistory = nullptr;  // "actHistory"
    // Whether the commands record into the archive, and the archive's folder.
    QAction* actArchiveRecording = nullptr;  // "actArchiveRecording", checkable
    QAction* actArchiveFolder = nullptr;     // "actArchiveFolder"

    // Handlers.
    void exitClick();
    void FormCloseQuery(bool& canClose);
    void btnLangClick();
    void Timer1Timer();
    void TABClick();
    void TABSelectCell(int column, int row, bool& canSelect);
    void TABDblClick();
    void btnKrdClick();
    void btnKwrClick();
    void btnKloadClick();
    void btnKsaveClick();
    void btnALLrdClick();
    void btnALLwrClick();
    void btnALLcleaClick();
    // Reads the whole cassette and shows zone by zone how an image file differs from it.
    void compareWithImageClick();
    // Shows how the text area's program differs from a text file.
    void compareWithFileClick();

    // Reads the zone names from the cassette into the zone list on the worker; a failure is
    // shown. andThen runs on the window's thread once the list shows them. Started while the
    // window is idle, the read is a command of its own.
    void ReadCatalog(std::function<void()> andThen = {});
    // Shows the message for a failed device operation (the session has already dropped a lost
    // link's handle).
    void ShowLinkError(LinkStatus status);

    // The cassette, its state and the commands' rules.
    CassetteController& controller() { return controller_; }

    // What the view shows: the language of the captions and of every text the window writes.
    TextLanguage langFlag() const { return language_.language(); }
    int mtextTag = 0;  // the parser's error flag: 1 when the last check marked lines
    bool commandRunning() const { return lifecycle_->commandRunning(); }
    // A command or a tick is under way: the buffers and the link are in use.
    bool busy() const { return lifecycle_->busy(); }
    // True while a command's device work holds the controls disabled.
    bool controlsLocked() const { return lifecycle_->controlsLocked(); }

    // The text area as the program sees it: Windows-1251 lines, and its whole text with CR LF.
    std::vector<std::string> memoLines() const { return textArea_->lines(); }
    std::string memoText() const { return textArea_->text(); }
    void setMemoText(const std::string& cp1251Text) { textArea_->setText(cp1251Text); }
    void appendMemoLines(const std::vector<std::string>& cp1251Lines) {
        textArea_->appendLines(cp1251Lines);
    }
    void appendMemoLine(const std::string& cp1251Line) { textArea_->appendLines({cp1251Line}); }
    void clearMemo() { textArea_->clear(); }
    // The text area holds edits typed by the operator that were not written to a zone or a file.
    bool hasUnsavedEdits() const { return textArea_->hasUnsavedEdits(); }
    // Ends the program as a signal or the end of the session asks: no question is asked, a
    // running command ends first, and the window closes.
    void endWithoutQuestions();

    // The row of the zone chosen in the zone list.
    int selectedRow() const { return zoneList_->selectedRow(); }
    // The zone list as the operator sees it.
    const ZoneListView& zoneList() const { return *zoneList_; }

    // The application title (kept equal to the window caption): the caption of the error boxes.
    QString applicationTitle() const { return language_.applicationTitle(); }
    // A text the window itself shows (a message, a question, a line of its own), in the window's
    // current language. Both are UTF-8 literals.
    QString inWindowLanguage(const char* english, const char* russian) const {
        return language_.text(english, russian);
    }
    bool russianShown() const { return language_.russian(); }
    // The title of a box the window opens, in its current language.
    QString boxTitle(BoxTitle kind) const { return language_.boxTitle(kind); }

  signals:
    // The text area's edits became unsaved, or were saved or given up.
    void unsavedEditsChanged(bool unsaved);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void wireControls();
    // How much wider than designed the names column is in a window of the current width.
    int namesColumnGain() const;
    // Shows the captions of a language (the language button's work, without keeping the choice).
    void applyCaptions(TextLanguage language);
    // The zone list shows the controller's names.
    void showNames();
    // The zone chosen in the list becomes the controller's current zone.
    void takeSelectedZone();
    // For a command that would change the cassette: true, after saying so, when the cassette is
    // an image file open read-only.
    bool refuseReadOnlyImage();
    bool imageReadOnly() const;
    // The buttons that change the cassette are disabled on a read-only image, with a tooltip why.
    void showWhatTheImageAllows();
    // The demo's texts in the current language: the title's note and the line above the text.
    QString demoTitleNote() const;
    void showDemoLine();
    // In the demo, after zones were written: true when the operator agrees that they are lost.
    bool mayLoseDemoCassette();
    // what holds %1 for the file's name; both are UTF-8.
    void showFileError(const char* english, const char* russian, const QString& fileName);
    // The steps of the whole-cassette commands that follow their jobs.
    void showSaveOutcome(const QString& fileName, const CassetteSave& save);
    void confirmRestore(const QString& fileName, const std::shared_ptr<RestorePlan>& plan);
    // Runs a file dialog for a kind of file, in the folder that kind was last chosen in; an open
    // dialog offers the kind's last file. A confirmed one is that kind's last file from now on,
    // also in later runs.
    bool chooseFile(FileDialogState& state, FileKind kind, bool forSaving);
    // Keeps the settings as they are now for the next run.
    void keepSettings();
    // False, after telling the operator, when the text holds characters Windows-1251 lacks.
    bool textCanBeStored();
    // The zone write's questions, on the window's thread: the plan made on the worker is asked
    // about (warnings, then what it destroys), committed, and the name asked for the catalog.
    void askAndCommitZoneWrite(const ZoneWritePlan& plan);
    void refuseReportLines(const std::string& reportLine);
    // True when the operator agrees to write text with these warnings all the same.
    bool writeDespiteWarnings(const std::vector<WarningCount>& warnings);
    bool confirmOverwrite(const ZoneOverwrite& overwrite);
    // The name for the zone the plan wrote, asked until the catalog can keep it.
    std::string askZoneName(const ZoneWritePlan& plan);
    // True when the text area holds no unsaved edits, or the operator agrees to lose them.
    bool mayDiscardEdits();
    // Read-back and comparison (compare_commands.cpp).
    void wireCompareCommands();
    void showCompareMenu(const QPoint& position);
    // The zone list's right button (zone_menu.cpp).
    void wireZoneMenu();
    static bool opensMenuOnly(const QEvent& event);
    void addZoneWrite(QMenu& menu, const QPoint& position);
    void writeTextToZone(int zone);
    void showZoneWriteCheck(const ZoneWriteResult& write);
    // A restore's or a format's end: its link failure, or what its read-back found, in a box.
    void showCassetteWrite(const CassetteWrite& write);
    QString zoneMismatchText(const ZoneMismatch& mismatch) const;
    void showCompareResults(const QString& fileName, const std::shared_ptr<ImageCompare>& compare);
    void showZoneDiff(const QString& fileName, const ImageCompare& compare, int zone);
    // Marks each zone's row by what it holds, when that is known.
    void showZoneStates();
    void onCurrentCellChanged(int row, int column, int previousRow, int previousColumn);
    // The link's diagnosis (link_diagnostics_commands.cpp).
    void wireLinkDiagnostics();
    void addLinkDiagnostics(QMenu& menu);
    // The reason of the last failed device operation, for its message box's details.
    QString linkFailureDetails() const;
    void saveLinkLogClick();
    void adapterSelfTestClick();
    void showSelfTestReport(const QString& text);
    // The program archive (history_commands.cpp): the History dialog of the selected zone.
    void wireHistoryCommands();
    void addHistory(QMenu& menu);
    void historyClick();
    // Its settings (archive_settings_commands.cpp): recording on or off, and the folder.
    void wireArchiveSettings();
    void addArchiveSettings(QMenu& menu);
    void archiveFolderClick();
    // Opens the archive the settings choose and records into it from now on.
    void useArchive();
    // Where the records say the window's zones were: the cassette or the image file's path.
    std::string archiveWhere() const;
    void compareWithCassetteZone(const ArchivedProgram& program);
    void openArchivedProgram(const ArchivedProgram& program);

    // Runs a handler as one command: no second command starts while it runs, the link monitor
    // does not tick, an exception it throws is shown in an error box, and a close asked for
    // meanwhile happens when it ends.
    void runCommand(const std::function<void()>& handler) { lifecycle_->runCommand(handler); }
    // Starts a session operation on the worker; then(result) runs on the window's thread as the
    // next step of the command.
    template <typename Job, typename Then>
    void onWorker(Job job, Then then) {
        lifecycle_->onWorker(std::move(job), std::move(then));
    }
    void showException(const QString& message);
    // A press on the zone list while the text holds unsaved edits: the question waits until it is
    // known whether the press starts a double click, which the question's box would swallow.
    struct PendingClick {
        int row = 0;
        int column = 0;
        unsigned ticket = 0;
    };
    void holdClickOnEditedText(int row, int column);
    // Asks about the edits; Yes carries out the click, and the read of a double click.
    void resolvePendingClick(bool doubleClicked);
    // The controls a running command disables: the zone list, the command buttons, the check box.
    std::vector<QWidget*> commandControls() const;

    // CommandReporter, on the window's thread.
    void clearText() override;
    void appendLines(std::vector<std::string> lines) override;
    void progress(int blocksDone, int blocksTotal) override;

    WindowEnvironment env_;
    WindowSettings settings_;
    // Before the controller, which records through its recorder, so that it outlives it.
    WindowArchive archive_;
    CassetteController controller_;
    std::unique_ptr<CommandLifecycle> lifecycle_;
    bool restoringSelection_ = false;
    bool endingWithoutQuestions_ = false;
    WindowLanguage language_;
    std::unique_ptr<ZoneListView> zoneList_;
    std::unique_ptr<TextArea> textArea_;
    std::unique_ptr<LinkIndicators> indicators_;
    bool cassetteChanged_ = false;  // a command of this window wrote to the cassette
    std::optional<PendingClick> pendingClick_;
    unsigned clickTickets_ = 0;
    QPointer<QWidget> compareResults_;  // the last comparison's zone list, while open
    QPointer<QWidget> selfTestReport_;  // the last self-test's report, while open
    QPointer<QWidget> history_;         // the History dialog, while open
};

}  // namespace zmu
