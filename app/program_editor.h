// SPDX-License-Identifier: GPL-3.0-or-later
// The text area: a plain text editor that colours program text, marks errors and warnings where
// they are (a wavy underline, a mark in the margin, the reason as a tooltip), finds text (Ctrl+F,
// F3), goes to the next marked line (Ctrl+G) and zooms (Ctrl+plus/minus, Ctrl+wheel, Ctrl+0).
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <vector>

#include "app/app_clock.h"
#include "app/diagnostic_texts.h"
#include "app/text_marks.h"

namespace zmu {

class FindBar;
class MarkMargin;
class ProgramHighlighter;

class ProgramEditor final : public QPlainTextEdit {
    Q_OBJECT

  public:
    static constexpr int kStandardPixelSize = 13;
    static constexpr int kSmallestPixelSize = 10;
    static constexpr int kLargestPixelSize = 40;
    // The check runs this long after the last keystroke; changes the program makes are checked
    // at once, when the window's thread is next free.
    static constexpr int kTypingPauseMs = 400;

    // The typing pause passes on clock.
    explicit ProgramEditor(AppClock& clock, QWidget* parent = nullptr);
    ~ProgramEditor() override;

    // The text now shown is the help text: neither coloured nor checked until it is cleared or
    // replaced.
    void showingHelp();
    bool helpShown() const;

    // Tooltips and the find bar follow the captions' language.
    void setLanguage(TextLanguage language);
    TextLanguage language() const { return language_; }

    // Zoom: the font's pixel size, kept within the bounds above.
    int textPixelSize() const;
    void setTextPixelSize(int pixelSize);
    // Told of every zoom the operator makes.
    std::function<void(int pixelSize)> onTextPixelSizeChanged;

    // The marks of the last check.
    const TextMarks& marks() const { return marks_; }
    // Runs the check now rather than after the pause.
    void checkNow();
    bool checkPending() const;

    // The reasons of the marks under a point of the viewport, or of a block's line in the margin.
    QString toolTipAt(QPoint viewportPoint) const;
    QString marginToolTip(const QTextBlock& block) const;

    FindBar* findBar() const { return findBar_; }
    QWidget* margin() const;

    // Keyboard and margin actions; each returns whether the caret moved.
    bool goToNextMark(bool backwards);
    bool findAgain(bool backwards);
    bool goToReportedLine(const QTextBlock& reportBlock);
    // The margin's click on a block: a report line leads to its line, a marked line to its mark.
    void marginClicked(const QTextBlock& block);
    void paintMargin(QPaintEvent* event);
    int marginWidth() const;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // A key this editor handles itself rather than the text: find, jump, zoom.
    bool handleCommandKey(const QKeyEvent* key, bool act);
    void onContentsChange(int position, int removed, int added);
    void onContentsChanged();
    void applyMarks(TextMarks marks);
    void underlineVisibleMarks(bool marksChanged);
    void openFindBar();
    void closeFindBar();
    bool findFrom(const QTextCursor& from, bool backwards);
    void zoomBy(int steps);
    void layoutSideWidgets();
    void placeCaret(int position);

    ProgramHighlighter* highlighter_ = nullptr;
    MarkMargin* margin_ = nullptr;
    FindBar* findBar_ = nullptr;
    AppClock& clock_;
    // Each check scheduled takes the next ticket; only the latest one runs.
    unsigned checkTicket_ = 0;
    bool checkPending_ = false;
    TextMarks marks_;
    MarkRange underlined_;  // the marks that carry an underline now
    TextLanguage language_ = TextLanguage::English;
    bool helpShown_ = false;
    int userInputDepth_ = 0;  // inside the handling of typed, pasted or dropped input
    int wheelRemainder_ = 0;  // a high-resolution wheel's eighths of a degree not yet used
};

}  // namespace zmu
