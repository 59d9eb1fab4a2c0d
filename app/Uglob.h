// The main window: the zone list, the text area, the command panel and every command's handler.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/app_clock.h"
#include "app/dialogs.h"
#include "link/Uusb.h"
#include "link/link_monitor.h"
#include "storage/buffers.h"
#include "storage/catalog.h"

class QCheckBox;
class QCloseEvent;
class QEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zmu {

// What the window needs from the world outside the program.
struct WindowEnvironment {
    HidBackend& hid;
    Dialogs& dialogs;
    const AppClock& clock;
    LinkClock& linkClock;
    QString programDir;  // the folder that holds the program file; the file dialogs open there
};

class TForm1 : public QWidget, private TransferObserver, private LinkMonitorView {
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
    FileDialogState OpenD;
    FileDialogState SaveD;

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

    // Operations the commands share.
    void DecodeZone(int frameCount, int slot);
    bool ZoneChecksum(int start);
    bool ParseProgramText();
    void WriteCatalog();
    void ReadCatalog();
    void ShowLinkError();

    // State the handlers share.
    int langFlag = 1;
    int currentZone = 0;
    int mtextTag = 0;  // the parser's error flag
    Buffers buffers;
    Uusb usb;
    LinkMonitor monitor;
    bool commandRunning() const { return commandDepth_ > 0; }

    // The text area as the program sees it: Windows-1251 lines, and its whole text with CR LF.
    std::vector<std::string> memoLines() const;
    std::string memoText() const;
    void setMemoText(const std::string& cp1251Text);
    void appendMemoLines(const std::vector<std::string>& cp1251Lines);
    void appendMemoLine(const std::string& cp1251Line);
    void clearMemo();

    // Names in column 1 of the zone list, as Windows-1251 bytes. TAB has 81 rows: row r (1..80)
    // stands for zone r - 1, with its label in column 0 and its name in column 1; row 0 holds the
    // two heading cells. Row 0 stays hidden in the list's body and its cells are shown as the
    // list's fixed heading (TAB's horizontal header items carry the same texts).
    ZoneNames zoneNames() const;
    void setZoneNames(const ZoneNames& names);
    int selectedRow() const;

    // The application title (kept equal to the window caption).
    QString applicationTitle() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void wireControls();
    void setHeading(int column, const QString& text);
    void setIndicator(QLabel* indicator, IndicatorColour colour);
    void onCurrentCellChanged(int row, int column, int previousRow, int previousColumn);
    // A command or a tick is under way: the buffers and the link are in use.
    bool busy() const { return commandDepth_ > 0 || tickRunning_; }
    void closeIfPending();

    // Runs a handler as one command: no second command starts while it runs, an exception it throws
    // is shown in an error box, and a close asked for meanwhile happens when it ends.
    void runCommand(const std::function<void()>& handler);
    void showException(const QString& message);

    // TransferObserver.
    void stopLinkTimer() override;
    void startLinkTimer() override;
    void setProgress(int position) override;
    void processEvents() override;
    void showProgressComplete() override;
    void pauseAfterTransfer() override;

    // LinkMonitorView.
    void setUsbIndicator(IndicatorColour colour) override;
    void setZmuIndicator(IndicatorColour colour) override;
    void cassetteBecameReady() override;

    WindowEnvironment env_;
    int commandDepth_ = 0;
    bool tickRunning_ = false;
    bool closePending_ = false;
    bool restoringSelection_ = false;
};

}  // namespace zmu
