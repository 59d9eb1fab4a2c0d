// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its controls, captions, the link monitor's side of the window, the catalog, the
// text area helpers and the rule that one command runs at a time. The commands live in
// zone_commands.cpp, text_file_commands.cpp and cassette_commands.cpp.
#include "app/Uglob.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <chrono>
#include <exception>

#include "app/captions.h"
#include "app/command_text.h"
#include "app/program_editor.h"
#include "app/qt_translations.h"
#include "app/window_style.h"
#include "codec/help_text.h"
#include "codec/text_lines.h"
#include "layout/memory_map.h"

namespace zmu {
namespace {

constexpr int kZoneRows = kZoneCount + 1;  // the heading row, then one row a zone
constexpr int kRowHeight = 18;
constexpr int kLinkTimerMs = 500;
// The client area as designed, and the command panel's width in it. A wider window gives half of
// what it gains to the panel's zone list, for the names, and the rest to the text area.
constexpr int kDesignWidth = 649;
constexpr int kPanelWidth = 311;

// A button placed at a fixed spot of the command panel.
QPushButton* placedButton(QWidget* parent, const char* name, QRect geometry, const QFont& font) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(font);
    button->setAutoDefault(false);
    return button;
}

QLabel* indicatorLabel(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(tahomaBold(11));
    label->setTextFormat(Qt::PlainText);  // an ampersand is shown as such
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

ProgramEditor* editorOf(QPlainTextEdit* text) {
    return qobject_cast<ProgramEditor*>(text);
}

void setCream(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, kCream);
    // The selection stays visible when the control loses the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    widget->setPalette(palette);
}

}  // namespace

TForm1::TForm1(WindowEnvironment env, QWidget* parent)
    : QWidget(parent),
      env_(env),
      controller_(env.hid, env.linkClock),
      runner_(*this, static_cast<CommandReporter&>(*this)) {
    runner_.onJobStarting = [this] {
        lockControls();
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    };
    runner_.onJobEnded = [this](const std::function<void()>& continueCommand) {
        QGuiApplication::restoreOverrideCursor();
        continueActivity(continueCommand);
    };
    buildControls();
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
    OpenD.initialDir = env_.startFolder;
    SaveD.initialDir = env_.startFolder;
    OpenD.defaultExt = QStringLiteral(".txt");
    SaveD.defaultExt = QStringLiteral(".txt");
    for (int row = 1; row < kZoneRows; ++row) {
        TAB->item(row, 0)->setText(QString::number(zoneLabel(zoneOfRow(row))));
    }
    // Selecting row 1 may count as a click in the list, which clears the text area: the help text
    // goes in afterwards.
    TAB->setCurrentCell(rowOfZone(controller_.currentZone()), 0);
    setMemoText(helpText());
    editorOf(mtext)->showingHelp();
    applyCaptions(env_.startInRussian ? TextLanguage::Russian : TextLanguage::English);
    // An image file is named by its path in the records, and recorded as it was opened.
    const std::string where = env_.image ? env_.image->path.toStdString() : "cassette";
    controller_.setArchiveRecorder(env_.archiveRecorder, where);
    if (env_.openedImage) {
        controller_.recordImageFile(*env_.openedImage, where, "open", archive::Direction::ReadFrom,
                                    *this);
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

    TAB = new QTableWidget(kZoneRows, 2, panelUPR);
    TAB->setObjectName(QStringLiteral("TAB"));
    TAB->setFont(tahomaBold(13));
    setCream(TAB);
    TAB->setSelectionBehavior(QAbstractItemView::SelectRows);
    TAB->setSelectionMode(QAbstractItemView::SingleSelection);
    TAB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TAB->setTabKeyNavigation(false);
    TAB->setWordWrap(false);
    TAB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TAB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TAB->verticalHeader()->hide();
    TAB->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TAB->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* heading = TAB->horizontalHeader();
    heading->setSectionResizeMode(QHeaderView::Fixed);
    heading->setSectionsClickable(false);
    heading->setHighlightSections(false);
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setFixedHeight(kRowHeight + 1);
    heading->setFont(tahomaBold(12));  // "ЗАПИСЬ" fits the 55 px column whole
    for (int row = 0; row < kZoneRows; ++row) {
        for (int column = 0; column < 2; ++column) {
            auto* item = new QTableWidgetItem();
            item->setFlags(row == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            TAB->setItem(row, column, item);
        }
    }
    for (int column = 0; column < 2; ++column) {
        TAB->setHorizontalHeaderItem(column, new QTableWidgetItem());
    }
    TAB->setRowHidden(0, true);
    TAB->setColumnWidth(0, 108);
    TAB->setColumnWidth(1, 166);
    TAB->setToolTip(QString());
    stripLayout->addWidget(TAB, 1);

    auto* panelBot = new QFrame(panelUPR);
    PanelBot = panelBot;
    panelBot->setObjectName(QStringLiteral("PanelBot"));
    panelBot->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panelBot->setLineWidth(1);
    panelBot->setFixedSize(309, 251);
    panelBot->setFont(systemBold(15));
    stripLayout->addWidget(panelBot, 0, Qt::AlignLeft);  // the buttons stay where they are

    const QFont buttonFont = tahomaBold(13);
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
    usbOn = indicatorLabel(panelBot, "usbOn", "USB", {10, 210, 29, 22});
    zmuOn = indicatorLabel(panelBot, "zmuOn", "ZMU", {50, 210, 28, 22});
    setIndicator(usbOn, IndicatorColour::Panel);
    setIndicator(zmuOn, IndicatorColour::Panel);
    btnLang = placedButton(panelBot, "btnLang", {294, 4, 10, 10}, panelBot->font());
    btnLang->setText(QStringLiteral("btnLang"));
    // In both languages: whoever cannot read the captions shown can still find the way back.
    btnLang->setToolTip(Qt::convertFromPlainText(
        QStringLiteral("Язык окна: русский или английский\nWindow language: Russian or English")));

    auto* editor = new ProgramEditor(env_.clock, this);
    mtext = editor;
    mtext->setObjectName(QStringLiteral("mtext"));
    mtext->setFont(tahomaBold(ProgramEditor::kStandardPixelSize));
    if (env_.textPixelSize > 0) {
        editor->setTextPixelSize(env_.textPixelSize);
    }
    editor->onTextPixelSizeChanged = env_.rememberTextPixelSize;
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
    connect(mtext, &QPlainTextEdit::textChanged, this, [this] {
        if (textChangesByProgram_ == 0) {
            unsavedEdits_ = true;
        }
    });

    connect(TAB, &QTableWidget::currentCellChanged, this, &TForm1::onCurrentCellChanged);
    connect(TAB, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (!busy() && row >= rowOfZone(0)) {
            runCommand([this] { TABDblClick(); });
        }
    });
    TAB->viewport()->installEventFilter(this);
    TAB->installEventFilter(this);
    wireCompareCommands();
    wireLinkDiagnostics();
    wireHistoryCommands();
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
    if (watched == TAB && event->type() == QEvent::KeyPress && unsavedEdits_) {
        // A key that moves the selection clears the text area like a click.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool movesNothing = key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                                  key == Qt::Key_Shift || key == Qt::Key_Control ||
                                  key == Qt::Key_Alt || key == Qt::Key_Meta;
        if (!movesNothing && !mayDiscardEdits()) {
            return true;
        }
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
        if (unsavedEdits_) {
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
    TAB->setColumnWidth(1, kProgramColumnWidth + namesColumnGain());
}

void TForm1::setHeading(int column, const QString& text) {
    TAB->item(0, column)->setText(text);
    TAB->horizontalHeaderItem(column)->setText(text);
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

void TForm1::closeEvent(QCloseEvent* event) {
    if (!busy() && !mayDiscardEdits()) {
        event->ignore();
        return;
    }
    if (busy()) {
        // Closing under a transfer would close the link beneath it and leave a zone or the
        // catalog half written: the window closes when the work ends.
        activity_.closeAsked = true;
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
    if (env_.rememberLanguage) {
        env_.rememberLanguage(russianShown());
    }
}

QString TForm1::boxTitle(BoxTitle kind) const {
    const CaptionSet& set = russianShown() ? kRussianCaptions : kEnglishCaptions;
    switch (kind) {
        case BoxTitle::Attention:
            return QString::fromUtf8(set.attentionTitle);
        case BoxTitle::Question:
            return QString::fromUtf8(set.questionTitle);
        case BoxTitle::NamePrompt:
            return QString::fromUtf8(set.namePromptTitle);
        case BoxTitle::Application:
            break;
    }
    return applicationTitle_;
}

void TForm1::applyCaptions(TextLanguage language) {
    langFlag = language;
    const CaptionSet& set = russianShown() ? kRussianCaptions : kEnglishCaptions;
    // The error boxes carry the application title; it follows the caption. It is not made the
    // toolkit's display name, which would be appended to every window title.
    applicationTitle_ = QString::fromUtf8(set.window);
    // Qt's own texts (Yes, No, Cancel, the file dialogs) follow the captions' language.
    useQtTranslations(russianShown());
    QString title = applicationTitle_;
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
    editorOf(mtext)->setLanguage(langFlag);
    TAB->setColumnWidth(0, kZoneColumnWidth);
    setHeading(0, QString::fromUtf8(set.zoneHeading));
    TAB->setColumnWidth(1, kProgramColumnWidth + namesColumnGain());
    setHeading(1, QString::fromUtf8(set.programHeading));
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
        this, MessageKind::Error, applicationTitle_,
        inWindowLanguage("The cassette image %1 is open read-only: %2. Nothing was changed.",
                         "Образ кассеты %1 открыт только для чтения: %2. Ничего не изменено.")
            .arg(QDir::toNativeSeparators(env_.image->path), env_.image->readOnlyReason));
    return true;
}

void TForm1::useQtTranslations(bool russian) {
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_.get());
        qtTranslator_.reset();
    }
    if (!russian) {
        return;
    }
    if (std::unique_ptr<QTranslator> translator = loadQtRussian()) {
        QCoreApplication::installTranslator(translator.get());
        qtTranslator_ = std::move(translator);
    }
}

// --- Commands ------------------------------------------------------------------------------------

void TForm1::runCommand(const std::function<void()>& handler) {
    if (busy()) {
        return;
    }
    beginActivity(Activity::Kind::Command);
    continueActivity(handler);
}

void TForm1::beginActivity(Activity::Kind kind) {
    activity_ = Activity{};
    activity_.kind = kind;
    activity_.timerWasRunning = Timer1->isActive();
    // No tick while a command or a tick holds the link and the buffers.
    Timer1->stop();
}

void TForm1::continueActivity(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        // Messages come from the core, whose text is Windows-1251 (a bad frame number quotes it).
        showException(fromCp1251(error.what()));
    } catch (...) {
        showException(inWindowLanguage("Unknown error", "Неизвестная ошибка"));
    }
    if (!runner_.jobRunning()) {
        endActivity();
    }
}

void TForm1::endActivity() {
    if (activity_.kind == Activity::Kind::Command) {
        // A command may have learned or changed the names, also one that failed.
        showNames();
    }
    // An empty bar between commands: a full or half-full one would tell of a command long over.
    ProgressBar1->setValue(0);
    unlockControls();
    if (activity_.timerWasRunning) {
        Timer1->start();
    }
    const bool closeAsked = activity_.closeAsked;
    activity_ = Activity{};
    if (closeAsked) {
        close();
    }
}

void TForm1::showException(const QString& message) {
    env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(), message);
}

std::array<QWidget*, 9> TForm1::commandControls() const {
    return {TAB, btnKrd, btnKsave, btnKload, btnKwr, btnALLrd, btnALLwr, btnALLclea, view_pusto};
}

void TForm1::lockControls() {
    if (activity_.controlsLocked) {
        return;
    }
    activity_.controlsLocked = true;
    activity_.focusBeforeLock = QApplication::focusWidget();
    // Disabled controls drop the clicks and keys that arrive while the command runs. The text
    // area stays scrollable and selectable.
    for (QWidget* control : commandControls()) {
        control->setEnabled(false);
    }
    mtext->setReadOnly(true);
}

void TForm1::unlockControls() {
    if (!activity_.controlsLocked) {
        return;
    }
    activity_.controlsLocked = false;
    for (QWidget* control : commandControls()) {
        control->setEnabled(true);
    }
    showWhatTheImageAllows();
    mtext->setReadOnly(false);
    // Disabling moved the focus on; it goes back where it was unless the command moved it.
    if (activity_.focusBeforeLock && QApplication::focusWidget() != mtext) {
        activity_.focusBeforeLock->setFocus();
    }
    activity_.focusBeforeLock.clear();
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
    if (busy()) {
        return;
    }
    beginActivity(Activity::Kind::Tick);
    continueActivity([this] {
        // A status request, and discovery or the handle dropped: short enough for this thread.
        const LinkTick tick = controller_.tick();
        showIndicators({IndicatorColour::Red, IndicatorColour::Red});
        const auto showState = [this, state = tick.state] {
            showIndicators(indicatorColours(state));
            showAdapterRefusal();
        };
        if (tick.cassetteBecameReady) {
            ReadCatalog(showState);
        } else {
            showState();
        }
    });
}

void TForm1::showAdapterRefusal() {
    const std::string refusal = env_.adapterRefusal ? env_.adapterRefusal() : std::string();
    // The holder's name and computer come from the lock file: plain text, never markup. The
    // reason itself is English in both languages.
    const QString reason = QStringLiteral("The adapter ") + QString::fromStdString(refusal);
    usbOn->setToolTip(
        refusal.empty()
            ? QString()
            : Qt::convertFromPlainText(
                  inWindowLanguage("%1", "Адаптер открыт в другой программе; закройте его там.\n%1")
                      .arg(reason)));
}

void TForm1::setIndicator(QLabel* indicator, IndicatorColour colour) {
    QColor background;
    switch (colour) {
        case IndicatorColour::Red:
            background = kIndicatorRed;
            break;
        case IndicatorColour::Green:
            background = kIndicatorGreen;
            break;
        case IndicatorColour::Panel:
            background = PanelBot->palette().color(QPalette::Window);
            break;
    }
    QPalette palette = indicator->palette();
    palette.setColor(QPalette::Window, background);
    indicator->setPalette(palette);
}

void TForm1::showIndicators(IndicatorColours colours) {
    setIndicator(zmuOn, colours.zmu);
    setIndicator(usbOn, colours.usb);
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

bool TForm1::chooseFile(FileDialogState& state, bool forSaving) {
    const bool chosen = forSaving ? env_.dialogs.runSaveDialog(this, state)
                                  : env_.dialogs.runOpenDialog(this, state);
    if (chosen) {
        const QString folder = QFileInfo(state.fileName).absolutePath();
        OpenD.initialDir = folder;
        SaveD.initialDir = folder;
        if (env_.rememberFolder) {
            env_.rememberFolder(folder);
        }
    }
    return chosen;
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
    const ZoneNames& names = controller_.names();
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const QString name = fromCp1251(names[static_cast<std::size_t>(zone)]);
        QTableWidgetItem* item = TAB->item(rowOfZone(zone), 1);
        item->setText(name);
    }
    showZoneStates();  // and the tooltips with the whole names
}

void TForm1::takeSelectedZone() {
    controller_.selectZone(zoneOfRow(selectedRow()));
}

int TForm1::selectedRow() const {
    return TAB->currentRow();
}

// --- Text area -----------------------------------------------------------------------------------

std::vector<std::string> TForm1::memoLines() const {
    std::vector<std::string> lines;
    const QTextDocument* document = mtext->document();
    lines.reserve(static_cast<std::size_t>(document->blockCount()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        lines.push_back(toCp1251(block.text()));
    }
    // A final line end does not start another line.
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

std::string TForm1::memoText() const {
    return joinTextLines(memoLines());
}

namespace {

// Counts the program's own changes to the text area while it lives.
class ProgramTextChange {
  public:
    explicit ProgramTextChange(int& depth) : depth_(depth) { ++depth_; }
    ~ProgramTextChange() { --depth_; }
    ProgramTextChange(const ProgramTextChange&) = delete;
    ProgramTextChange& operator=(const ProgramTextChange&) = delete;

  private:
    int& depth_;
};

}  // namespace

void TForm1::setMemoText(const std::string& cp1251Text) {
    const ProgramTextChange byProgram(textChangesByProgram_);
    unsavedEdits_ = false;
    QString text = fromCp1251(cp1251Text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mtext->setPlainText(text);
}

void TForm1::appendMemoLines(const std::vector<std::string>& cp1251Lines) {
    if (cp1251Lines.empty()) {
        return;
    }
    const ProgramTextChange byProgram(textChangesByProgram_);
    QString added;
    // Text that does not end with a line end gets one first, so each line starts a line.
    if (!mtext->document()->lastBlock().text().isEmpty()) {
        added += QLatin1Char('\n');
    }
    for (const std::string& line : cp1251Lines) {
        added += fromCp1251(line);
        added += QLatin1Char('\n');
    }
    QTextCursor cursor(mtext->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(added);  // once: line by line is many times slower on long zones
    mtext->setTextCursor(cursor);
    mtext->ensureCursorVisible();
    QScrollBar* bar = mtext->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TForm1::appendMemoLine(const std::string& cp1251Line) {
    appendMemoLines({cp1251Line});
}

void TForm1::clearMemo() {
    const ProgramTextChange byProgram(textChangesByProgram_);
    unsavedEdits_ = false;
    mtext->clear();
}

bool TForm1::mayDiscardEdits() {
    if (!unsavedEdits_) {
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
