// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its controls and their wiring, captions, the link monitor's side of the window,
// the catalog and closing. Its views live in zone_list_view, text_area, link_indicators,
// window_language and command_lifecycle; the commands in zone_commands.cpp, text_file_commands.cpp
// and cassette_commands.cpp.
#include "app/Uglob.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "app/caption_fit.h"
#include "app/captions.h"
#include "app/command_text.h"
#include "app/program_editor.h"
#include "app/window_style.h"
#include "codec/help_text.h"
#include "layout/memory_map.h"

namespace zmu {
namespace {

constexpr int kLinkTimerMs = 500;
// The client area as designed, and the command panel's width in it. A wider window gives half of
// what it gains to the panel's zone list, for the names, and the rest to the text area.
constexpr int kDesignWidth = 649;
constexpr int kPanelWidth = 311;
constexpr int kButtonPixels = 13;  // the command buttons' font

// A button placed at a fixed spot of the command panel.
QPushButton* placedButton(QWidget* parent, const char* name, QRect geometry, const QFont& font) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(font);
    button->setAutoDefault(false);
    return button;
}

ProgramEditor* editorOf(QPlainTextEdit* text) {
    return qobject_cast<ProgramEditor*>(text);
}

}  // namespace

TForm1::TForm1(WindowEnvironment env, QWidget* parent)
    : QWidget(parent), env_(env), settings_(env.settings), controller_(env.hid, env.linkClock) {
    buildControls();
    lifecycle_ = std::make_unique<CommandLifecycle>(
        CommandWindow{*this, static_cast<CommandReporter&>(*this), *Timer1, commandControls(),
                      *mtext, *TAB, [this](const QString& message) { showException(message); },
                      [this] { return inWindowLanguage("Unknown error", "Неизвестная ошибка"); },
                      [this](bool wasCommand) {
                          if (wasCommand) {
                              // A command may have learned or changed the names, also one that
                              // failed.
                              showNames();
                          }
                          // An empty bar between commands: a full or half-full one would tell of a
                          // command long over.
                          ProgressBar1->setValue(0);
                      },
                      [this] { showWhatTheImageAllows(); }, [this] { close(); }});
    wireControls();
    // Names the controller makes carry the window's date.
    controller_.today = [this] {
        const QDate date = env_.clock.today();
        return std::chrono::year_month_day(std::chrono::year(date.year()),
                                           std::chrono::month(static_cast<unsigned>(date.month())),
                                           std::chrono::day(static_cast<unsigned>(date.day())));
    };

    OpenD.filter = textFileFilter();
    SaveD.filter = textFileFilter();
    OpenD.initialDir = settings_.programText.folder;
    SaveD.initialDir = settings_.programText.folder;
    OpenD.defaultExt = QStringLiteral(".txt");
    SaveD.defaultExt = QStringLiteral(".txt");
    // Selecting row 1 may count as a click in the list, which clears the text area: the help text
    // goes in afterwards.
    zoneList_->select(controller_.currentZone());
    setMemoText(helpText());
    editorOf(mtext)->showingHelp();
    applyCaptions(settings_.language);
    // An image file is recorded as it was opened.
    useArchive();
    if (env_.openedImage) {
        controller_.recordImageFile(*env_.openedImage, archiveWhere(), "open",
                                    archive::Direction::ReadFrom, *this);
    }
    // Without the library the window still opens; the monitor finds nothing.
    controller_.session().LoadHidLibrary();
    Timer1->start();
}

TForm1::~TForm1() = default;

void TForm1::buildControls() {
    setObjectName(QStringLiteral("Form1"));
    setFont(systemBold(15));
    move(66, 66);
    resize(kDesignWidth, 611);  // the client area of a 665 x 650 window

    auto* formLayout = new QHBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);

    auto* panelUPR = new QFrame(this);
    PanelUPR = panelUPR;
    panelUPR->setObjectName(QStringLiteral("PanelUPR"));
    panelUPR->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panelUPR->setLineWidth(1);
    panelUPR->setFixedWidth(kPanelWidth);
    auto* stripLayout = new QVBoxLayout(panelUPR);
    stripLayout->setContentsMargins(0, 0, 0, 0);  // the 1 px bevel is the frame's
    stripLayout->setSpacing(0);

    zoneList_ = std::make_unique<ZoneListView>(panelUPR);
    TAB = zoneList_->table();
    stripLayout->addWidget(TAB, 1);

    auto* panelBot = new QFrame(panelUPR);
    PanelBot = panelBot;
    panelBot->setObjectName(QStringLiteral("PanelBot"));
    panelBot->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panelBot->setLineWidth(1);
    panelBot->setFixedSize(309, 251);
    panelBot->setFont(systemBold(15));
    stripLayout->addWidget(panelBot, 0, Qt::AlignLeft);  // the buttons stay where they are

    const QFont buttonFont = tahomaBold(kButtonPixels);
    btnKrd = placedButton(panelBot, "btnKrd", {10, 27, 125, 25}, buttonFont);
    btnKsave = placedButton(panelBot, "btnKsave", {10, 65, 125, 25}, buttonFont);
    btnKload = placedButton(panelBot, "btnKload", {10, 105, 125, 25}, buttonFont);
    btnKwr = placedButton(panelBot, "btnKwr", {10, 145, 125, 25}, buttonFont);
    btnALLrd = placedButton(panelBot, "btnALLrd", {176, 65, 125, 25}, buttonFont);
    btnALLwr = placedButton(panelBot, "btnALLwr", {176, 105, 125, 25}, buttonFont);
    btnALLclea = placedButton(panelBot, "btnALLclea", {176, 145, 125, 25}, buttonFont);

    ProgressBar1 = new QProgressBar(panelBot);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(3, 239, 303, 9);
    ProgressBar1->setRange(0, 10);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    view_pusto = new QCheckBox(panelBot);
    view_pusto->setObjectName(QStringLiteral("view_pusto"));
    view_pusto->setGeometry(177, 32, 110, 17);  // wide enough for "Все кадры"
    view_pusto->setFont(buttonFont);
    view_pusto->setChecked(false);
    view_pusto->setToolTip(Qt::convertFromPlainText(QStringLiteral("Показывать пустые кадры")));

    exit = placedButton(panelBot, "exit", {234, 202, 69, 29}, buttonFont);
    indicators_ = std::make_unique<LinkIndicators>(*panelBot, env_.adapterRefusal);
    usbOn = indicators_->usb();
    zmuOn = indicators_->zmu();
    btnLang = placedButton(panelBot, "btnLang", {294, 4, 10, 10}, panelBot->font());
    btnLang->setText(QStringLiteral("btnLang"));
    // In both languages: whoever cannot read the captions shown can still find the way back.
    btnLang->setToolTip(Qt::convertFromPlainText(
        QStringLiteral("Язык окна: русский или английский\nWindow language: Russian or English")));

    auto* editor = new ProgramEditor(env_.clock, this);
    mtext = editor;
    textArea_ = std::make_unique<TextArea>(
        *mtext, [this](bool unsaved) { emit unsavedEditsChanged(unsaved); });
    mtext->setObjectName(QStringLiteral("mtext"));
    mtext->setFont(tahomaBold(ProgramEditor::kStandardPixelSize));
    if (settings_.textPixelSize > 0) {
        editor->setTextPixelSize(settings_.textPixelSize);
    }
    editor->onTextPixelSizeChanged = [this](int pixelSize) {
        settings_.textPixelSize = pixelSize;
        keepSettings();
    };
    setCream(mtext);
    mtext->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mtext->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mtext->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus on, as in the rest of the window: a tab character in program text
    // would only make the next write fail.
    mtext->setTabChangesFocus(true);
    mtext->setToolTip(Qt::convertFromPlainText(
        QStringLiteral("В данном окне доступны все операции редактирования")));

    formLayout->addWidget(panelUPR, 0);
    if (env_.demo) {
        // The demo must never pass for the program on a real cassette.
        auto* textColumn = new QVBoxLayout();
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(0);
        demoLine = new QLabel(this);
        demoLine->setObjectName(QStringLiteral("demoLine"));
        demoLine->setTextFormat(Qt::PlainText);
        demoLine->setAlignment(Qt::AlignCenter);
        // Wrapped, the line never makes the window wider than designed.
        demoLine->setWordWrap(true);
        demoLine->setFont(tahomaBold(13));
        demoLine->setAutoFillBackground(true);
        demoLine->setContentsMargins(4, 3, 4, 3);
        QPalette palette = demoLine->palette();
        palette.setColor(QPalette::Window, kDemoLineColour);
        palette.setColor(QPalette::WindowText, Qt::black);
        demoLine->setPalette(palette);
        textColumn->addWidget(demoLine, 0);
        textColumn->addWidget(mtext, 1);
        formLayout->addLayout(textColumn, 1);
    } else {
        formLayout->addWidget(mtext, 1);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kLinkTimerMs);

    QWidget::setTabOrder(TAB, btnKrd);
    QWidget::setTabOrder(btnKrd, btnKsave);
    QWidget::setTabOrder(btnKsave, btnKload);
    QWidget::setTabOrder(btnKload, btnKwr);
    QWidget::setTabOrder(btnKwr, btnALLrd);
    QWidget::setTabOrder(btnALLrd, btnALLwr);
    QWidget::setTabOrder(btnALLwr, btnALLclea);
    QWidget::setTabOrder(btnALLclea, view_pusto);
    QWidget::setTabOrder(view_pusto, exit);
    QWidget::setTabOrder(exit, btnLang);
    QWidget::setTabOrder(btnLang, mtext);
    TAB->setFocus();
}

void TForm1::wireControls() {
    const auto asCommand = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    asCommand(btnKrd, &TForm1::btnKrdClick);
    asCommand(btnKwr, &TForm1::btnKwrClick);
    asCommand(btnKload, &TForm1::btnKloadClick);
    asCommand(btnKsave, &TForm1::btnKsaveClick);
    asCommand(btnALLrd, &TForm1::btnALLrdClick);
    asCommand(btnALLwr, &TForm1::btnALLwrClick);
    asCommand(btnALLclea, &TForm1::btnALLcleaClick);
    connect(exit, &QPushButton::clicked, this, [this] { exitClick(); });
    connect(btnLang, &QPushButton::clicked, this, [this] { btnLangClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    connect(TAB, &QTableWidget::currentCellChanged, this, &TForm1::onCurrentCellChanged);
    connect(TAB, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (!busy() && row >= rowOfZone(0)) {
            runCommand([this] { TABDblClick(); });
        }
    });
    TAB->viewport()->installEventFilter(this);
    TAB->installEventFilter(this);
    wireCompareCommands();
    wireZoneMenu();
    wireLinkDiagnostics();
    wireHistoryCommands();
    wireArchiveSettings();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const bool onList = watched == TAB || watched == TAB->viewport();
    if (!onList) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            // The selection may not move while a command works on the current zone. Scrolling
            // with the wheel is harmless but goes with the rest of the input for simplicity.
            if (busy()) {
                return true;
            }
            break;
        default:
            break;
    }
    if (watched == TAB && event->type() == QEvent::KeyPress && hasUnsavedEdits()) {
        // A key that moves the selection clears the text area like a click.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool movesNothing = key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                                  key == Qt::Key_Shift || key == Qt::Key_Control ||
                                  key == Qt::Key_Alt || key == Qt::Key_Meta ||
                                  key == Qt::Key_Menu;  // opens the menu only
        if (!movesNothing && !mayDiscardEdits()) {
            return true;
        }
    }
    if (watched == TAB->viewport() && opensMenuOnly(*event)) {
        return true;  // the menu follows; the selection and the text stay as they are
    }
    if (watched == TAB->viewport() && pendingClick_) {
        // The rest of a held press: its release is dropped, and a double click decides it.
        if (event->type() == QEvent::MouseButtonDblClick) {
            resolvePendingClick(true);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonPress) {
            return true;
        }
    }
    if (watched == TAB->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        const QModelIndex target = TAB->indexAt(press->position().toPoint());
        if (press->button() != Qt::LeftButton || !target.isValid() || target.row() < rowOfZone(0)) {
            return false;
        }
        // A click clears the text area: edits nobody saved are not lost without a question.
        if (hasUnsavedEdits()) {
            holdClickOnEditedText(target.row(), target.column());
            return true;
        }
        if (target.row() == selectedRow()) {
            // A press on the row already selected moves nothing but still counts as a click.
            runCommand([this] { TABClick(); });
            return false;
        }
        bool canSelect = true;
        runCommand([&] { TABSelectCell(target.column(), target.row(), canSelect); });
        return !canSelect;
    }
    return false;
}

void TForm1::onCurrentCellChanged(int row, int column, int previousRow, int previousColumn) {
    if (restoringSelection_) {
        return;
    }
    if (busy() || row < rowOfZone(0)) {
        // Put the selection back where the running command expects it.
        restoringSelection_ = true;
        TAB->setCurrentCell(previousRow >= rowOfZone(0) ? previousRow : rowOfZone(0),
                            std::max(previousColumn, 0));
        restoringSelection_ = false;
        return;
    }
    (void)column;
    runCommand([this] { TABClick(); });
}

int TForm1::namesColumnGain() const {
    return std::max(0, width() - kDesignWidth) / 2;
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PanelUPR->setFixedWidth(kPanelWidth + namesColumnGain());
    // The button panel fills the column under the zone list (inside its 1 px bevel): no bare
    // strip beside it.
    PanelBot->setFixedWidth(kPanelWidth - 2 + namesColumnGain());
    zoneList_->widenNames(namesColumnGain());
}

// --- Closing -------------------------------------------------------------------------------------

void TForm1::exitClick() {
    close();
}

void TForm1::FormCloseQuery(bool& canClose) {
    Timer1->stop();
    controller_.session().CloseDevice();
    canClose = true;
}

void TForm1::endWithoutQuestions() {
    endingWithoutQuestions_ = true;
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (endingWithoutQuestions_ && !busy()) {
        // The edits are kept in the recovery file; nobody is there to answer.
        bool canClose = true;
        FormCloseQuery(canClose);
        event->accept();
        return;
    }
    if (!busy() && !mayDiscardEdits()) {
        event->ignore();
        return;
    }
    if (busy()) {
        // Closing under a transfer would close the link beneath it and leave a zone or the
        // catalog half written: the window closes when the work ends.
        lifecycle_->closeWhenDone();
        event->ignore();
        return;
    }
    if (!mayLoseDemoCassette()) {
        event->ignore();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    event->accept();
}

// --- Captions ------------------------------------------------------------------------------------

void TForm1::btnLangClick() {
    applyCaptions(russianShown() ? TextLanguage::English : TextLanguage::Russian);
    settings_.language = langFlag();
    keepSettings();
}

void TForm1::applyCaptions(TextLanguage language) {
    // Qt's own texts (Yes, No, Cancel, the file dialogs) follow the captions' language.
    language_.set(language);
    const CaptionSet& set = language_.captions();
    // The error boxes carry the application title; it follows the caption. It is not made the
    // toolkit's display name, which would be appended to every window title.
    QString title = applicationTitle();
    if (env_.image) {
        // An image file must never pass for the cassette itself.
        title += QStringLiteral(" \u2014 ") + QFileInfo(env_.image->path).fileName();
        if (!env_.image->readOnlyReason.isEmpty()) {
            title += russianShown() ? QStringLiteral(" (только чтение)")
                                    : QStringLiteral(" (read-only)");
        }
    }
    setWindowTitle(title);
    btnALLclea->setText(QString::fromUtf8(set.btnALLclea));
    btnALLrd->setText(QString::fromUtf8(set.btnALLrd));
    btnALLwr->setText(QString::fromUtf8(set.btnALLwr));
    btnKload->setText(QString::fromUtf8(set.btnKload));
    btnKrd->setText(QString::fromUtf8(set.btnKrd));
    btnKsave->setText(QString::fromUtf8(set.btnKsave));
    btnKwr->setText(QString::fromUtf8(set.btnKwr));
    exit->setText(QString::fromUtf8(set.exit));
    view_pusto->setText(QString::fromUtf8(set.view_pusto));
    for (QPushButton* button :
         {btnALLclea, btnALLrd, btnALLwr, btnKload, btnKrd, btnKsave, btnKwr}) {
        fitCaption(*button, tahomaBold(kButtonPixels));
    }
    editorOf(mtext)->setLanguage(langFlag());
    zoneList_->showHeadings(set, namesColumnGain());
    // The window's own texts, in the language now set.
    setWindowTitle(windowTitle() + demoTitleNote());
    showDemoLine();
    showWhatTheImageAllows();
}

bool TForm1::refuseReadOnlyImage() {
    if (!env_.image || env_.image->readOnlyReason.isEmpty()) {
        return false;
    }
    env_.dialogs.showMessage(
        this, MessageKind::Error, applicationTitle(),
        inWindowLanguage("The cassette image %1 is open read-only: %2. Nothing was changed.",
                         "Образ кассеты %1 открыт только для чтения: %2. Ничего не изменено.")
            .arg(QDir::toNativeSeparators(env_.image->path), env_.image->readOnlyReason));
    return true;
}

// --- Commands ------------------------------------------------------------------------------------

void TForm1::showException(const QString& message) {
    env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(), message);
}

std::vector<QWidget*> TForm1::commandControls() const {
    return {TAB, btnKrd, btnKsave, btnKload, btnKwr, btnALLrd, btnALLwr, btnALLclea, view_pusto};
}

// --- What commands report --------------------------------------------------------------------

void TForm1::clearText() {
    clearMemo();
    mtext->repaint();
}

void TForm1::appendLines(std::vector<std::string> lines) {
    appendMemoLines(lines);
}

void TForm1::progress(int blocksDone, int blocksTotal) {
    if (ProgressBar1->maximum() != blocksTotal) {
        ProgressBar1->setRange(0, blocksTotal);
    }
    ProgressBar1->setValue(blocksDone);
}

// --- Link monitor --------------------------------------------------------------------------------

void TForm1::Timer1Timer() {
    // No tick while a command or an earlier tick runs: an error box opened by a tick's catalog read
    // would otherwise let the timer fire again under it.
    lifecycle_->runTick([this] {
        // A status request, and discovery or the handle dropped: short enough for this thread.
        const LinkTick tick = controller_.tick();
        indicators_->show({IndicatorColour::Red, IndicatorColour::Red});
        const auto showState = [this, state = tick.state] {
            indicators_->show(indicatorColours(state));
            indicators_->showAdapterRefusal(langFlag());
        };
        if (tick.cassetteBecameReady) {
            ReadCatalog(showState);
        } else {
            showState();
        }
    });
}

void TForm1::ShowLinkError(LinkStatus status) {
    const LinkErrorReport report = linkErrorReport(status);
    const QString message = inWindowLanguage(report.message, report.russianMessage);
    if (report.attention) {
        env_.dialogs.showMessageWithDetails(this, MessageKind::Error, boxTitle(BoxTitle::Attention),
                                            message, linkFailureDetails());
    } else {
        env_.dialogs.showMessageWithDetails(this, MessageKind::Plain, applicationTitle(), message,
                                            linkFailureDetails());
    }
}

bool TForm1::chooseFile(FileDialogState& state, FileKind kind, bool forSaving) {
    RememberedFile& last = settings_.files(kind);
    const bool image = kind == FileKind::CassetteImage;
    state.filter = image ? imageFileFilter() : textFileFilter();
    state.defaultExt = image ? QStringLiteral(".zmu") : QStringLiteral(".txt");
    state.initialDir = last.folder;
    if (!forSaving) {
        state.fileName = last.file;
    }
    const bool chosen = forSaving ? env_.dialogs.runSaveDialog(this, state)
                                  : env_.dialogs.runOpenDialog(this, state);
    if (chosen) {
        const QFileInfo file(state.fileName);
        last = {file.absolutePath(), file.absoluteFilePath()};
        keepSettings();
    }
    return chosen;
}

void TForm1::keepSettings() {
    if (env_.keepSettings) {
        env_.keepSettings(settings_);
    }
}

void TForm1::showFileError(const char* english, const char* russian, const QString& fileName) {
    env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                             inWindowLanguage(english, russian).arg(fileName));
}

// --- Catalog -------------------------------------------------------------------------------------

void TForm1::ReadCatalog(std::function<void()> andThen) {
    if (!busy()) {
        runCommand([this, andThen] { ReadCatalog(andThen); });
        return;
    }
    onWorker([this](CommandReporter& reporter) { return controller_.readCatalog(reporter); },
             [this, andThen](const CatalogRead& read) {
                 if (read.status != LinkStatus::Ok) {
                     ShowLinkError(read.status);
                 }
                 showNames();
                 if (andThen) {
                     andThen();
                 }
             });
}

void TForm1::showNames() {
    zoneList_->showNames(controller_.names());
    showZoneStates();  // and the tooltips with the whole names
}

void TForm1::takeSelectedZone() {
    controller_.selectZone(zoneOfRow(selectedRow()));
}

// --- Text area -----------------------------------------------------------------------------------

bool TForm1::mayDiscardEdits() {
    if (!hasUnsavedEdits()) {
        return true;
    }
    return env_.dialogs.askYesNo(
        this, applicationTitle(),
        inWindowLanguage("The text area holds edits that were not written to a zone or a file. "
                         "Discard them?",
                         "В окне текста есть правки, не записанные ни в зону, ни в файл. "
                         "Отбросить их?"));
}

}  // namespace zmu
