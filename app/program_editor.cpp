// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_editor.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "app/find_bar.h"
#include "app/program_highlighter.h"

namespace zmu {

// The strip left of the text that carries the marks of faulty lines.
class MarkMargin final : public QWidget {
  public:
    explicit MarkMargin(ProgramEditor* editor) : QWidget(editor), editor_(editor) {
        setObjectName(QStringLiteral("markMargin"));
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent* event) override { editor_->paintMargin(event); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            editor_->marginClicked(blockAt(event->position().toPoint()));
        }
    }
    // The tooltip event counts as handled even when the line has no text, so it does not travel on
    // to the editor; a tooltip left from another line is hidden.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString text = editor_->marginToolTip(blockAt(help->pos()));
            if (text.isEmpty()) {
                QToolTip::hideText();
            } else {
                // Tooltips that look like rich text are rendered as such; the conversion makes
                // characters like "<" show as they are.
                QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text), this);
            }
            return true;
        }
        return QWidget::event(event);
    }

  private:
    // Only the height of the point matters. It can be used as a viewport coordinate because
    // layoutSideWidgets gives the margin the same top and height as the viewport.
    QTextBlock blockAt(QPoint point) const {
        return editor_->cursorForPosition(QPoint(0, point.y())).block();
    }

    ProgramEditor* editor_;
};

namespace {

const QColor kMarginBackground{0xF2, 0xEC, 0xDC};

// Shift and the keypad flag are ignored, so a caller to whom Shift matters tests it separately.
// Ctrl together with Alt does not pass.
bool isCtrl(Qt::KeyboardModifiers modifiers) {
    return (modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::ControlModifier;
}

}  // namespace

ProgramEditor::ProgramEditor(AppClock& clock, QWidget* parent)
    : QPlainTextEdit(parent),
      margin_(new MarkMargin(this)),
      findBar_(new FindBar(this)),
      clock_(clock) {
    // Connected ahead of the highlighter, so that text replacing the help text is coloured once.
    connect(document(), &QTextDocument::contentsChange, this, &ProgramEditor::onContentsChange);
    connect(document(), &QTextDocument::contentsChanged, this, &ProgramEditor::onContentsChanged);
    highlighter_ = new ProgramHighlighter(document());

    // Sent when the viewport scrolls or repaints. The underlines cover just the marks on screen,
    // so they are brought up to date here; the margin then moves by the same dy, or redraws the
    // strip that changed.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        underlineVisibleMarks(false);
        if (dy != 0) {
            margin_->scroll(0, dy);
        } else {
            margin_->update(0, rect.y(), margin_->width(), rect.height());
        }
    });

    findBar_->hide();
    connect(findBar_, &FindBar::findRequested, this,
            [this](bool backwards) { findFrom(textCursor(), backwards); });
    connect(findBar_, &FindBar::textEdited, this, [this] {
        QTextCursor from = textCursor();
        // Searching from the start of the selection lets a match grow as the operator types. With
        // "a" found at 5, typing "ab" tries position 5 again; from the selection's end it would
        // skip that place.
        from.setPosition(from.selectionStart());
        findFrom(from, false);
    });
    connect(findBar_, &FindBar::closeRequested, this, &ProgramEditor::closeFindBar);
    layoutSideWidgets();
}

ProgramEditor::~ProgramEditor() = default;

// --- Help text and language -----------------------------------------------------------------

void ProgramEditor::showingHelp() {
    helpShown_ = true;
    // Putting the help text in may already have scheduled a check. A new ticket makes it stale, so
    // it does nothing when its time comes.
    ++checkTicket_;
    checkPending_ = false;
    applyMarks({});
    highlighter_->setHelpShown(true);
}

bool ProgramEditor::helpShown() const {
    return helpShown_;
}

void ProgramEditor::setLanguage(TextLanguage language) {
    language_ = language;
    findBar_->setLanguage(language);
}

// --- Checking ---------------------------------------------------------------------------------

void ProgramEditor::onContentsChange(int position, int removed, int added) {
    // Done ahead of the early return: marks_ stays in use for painting, tooltips and jumps until
    // the next check replaces it, so it has to be passed through followChange at each edit.
    followChange(marks_, position, removed, added);
    if (!helpShown_ || removed == 0 || position != 0) {
        return;
    }
    // The help text ends where a change takes all of it away: a clear, or a new text.
    const int before = document()->characterCount() - added + removed;
    // characterCount includes the closing paragraph separator, so a help text of 100 characters
    // counts 101. Replacing it with 20 characters gives 21 - 20 + 100 = 101, and 100 removed
    // reaches 101 - 1: the help is gone. Deleting just its first character removes 1, and the help
    // stays.
    if (removed >= before - 1) {
        helpShown_ = false;
        highlighter_->setHelpShown(false);
    }
}

// Qt emits contentsChange before contentsChanged, so helpShown_ is already up to date here, and a
// text that replaces the help gets its check.
void ProgramEditor::onContentsChanged() {
    if (helpShown_) {
        return;
    }
    const unsigned ticket = ++checkTicket_;
    checkPending_ = true;
    const auto check = [this, ticket] {
        if (ticket == checkTicket_) {
            checkNow();
        }
    };
    // Input from the operator waits for a pause in the typing. Other changes are checked when
    // control returns to the event loop, and several made in a row lead to one check, since each
    // makes the ticket before it stale.
    if (userInputDepth_ > 0) {
        clock_.after(std::chrono::milliseconds(kTypingPauseMs), this, check);
    } else {
        QTimer::singleShot(0, this, check);
    }
}

bool ProgramEditor::checkPending() const {
    return checkPending_;
}

void ProgramEditor::checkNow() {
    // Taking a ticket here too cancels a check still waiting, which would otherwise repeat the
    // work.
    ++checkTicket_;
    checkPending_ = false;
    if (helpShown_) {
        return;
    }
    applyMarks(checkDocument(document()));
}

void ProgramEditor::applyMarks(TextMarks marks) {
    marks_ = std::move(marks);
    // The old range counted into the old marks. Passing true forces the underlines to be set again
    // even if the new range has the same numbers.
    underlined_ = {};
    underlineVisibleMarks(true);
    margin_->update();
}

void ProgramEditor::underlineVisibleMarks(bool marksChanged) {
    // Only the marks on screen are underlined: the toolkit lays out the line of every underline it
    // is given, which for the thousands of marks of a long faulty text takes seconds.
    MarkRange shown;
    QTextBlock block = firstVisibleBlock();
    if (block.isValid() && !marks_.marks.empty()) {
        // The range runs from the first mark of the top visible line to the last mark of the
        // bottom one. This relies on the marks being in text order.
        shown.first = marksInBlock(marks_.marks, block).first;
        const qreal bottom = viewport()->height();
        qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
        QTextBlock last = block;
        // Adds up block heights until one starts below the viewport; last then holds the lowest
        // block that is at least partly in view.
        while (block.isValid() && top <= bottom) {
            last = block;
            top += blockBoundingRect(block).height();
            block = block.next();
        }
        shown.end = marksInBlock(marks_.marks, last).end;
    }
    // Besides saving work, this ends a loop: new selections cause a repaint, whose updateRequest
    // leads back to this method.
    if (!marksChanged && shown.first == underlined_.first && shown.end == underlined_.end) {
        return;
    }
    // Stored before the selections are set, so that a call coming back through updateRequest finds
    // the range unchanged and returns.
    underlined_ = shown;
    setExtraSelections(underlines(document(), marks_.marks, shown));
}

// --- Tooltips ---------------------------------------------------------------------------------

QString ProgramEditor::toolTipAt(QPoint viewportPoint) const {
    const QTextCursor under = cursorForPosition(viewportPoint);
    const int position = under.position();
    const MarkRange range = marksInBlock(marks_.marks, under.block());
    QStringList texts;
    for (std::size_t i = range.first; i < range.end; ++i) {
        const TextMark& mark = marks_.marks[i];
        // Both ends count, because a cursor position lies between characters: over the right half
        // of a mark's last character the nearest position is already mark.end.
        if (mark.start <= position && position <= mark.end) {
            texts.append(labelledDiagnosticText(marks_.marks[i].diagnostic, language_));
        }
    }
    return texts.join(QLatin1Char('\n'));
}

QString ProgramEditor::marginToolTip(const QTextBlock& block) const {
    if (!block.isValid()) {
        return {};
    }
    // A report line shows its own text instead of reasons. marginClicked and paintMargin test for
    // a report first as well, so picture, tooltip and click agree.
    if (hasReportIn(marks_.reports, block)) {
        return reportMarkText(language_);
    }
    const MarkRange range = marksInBlock(marks_.marks, block);
    QStringList texts;
    for (std::size_t i = range.first; i < range.end; ++i) {
        texts.append(labelledDiagnosticText(marks_.marks[i].diagnostic, language_));
    }
    return texts.join(QLatin1Char('\n'));
}

bool ProgramEditor::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Tooltip events of the viewport carry viewport coordinates, which toolTipAt expects.
        // Where no mark lies under the pointer, the event goes on to the base class.
        const QString text = toolTipAt(help->pos());
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text), viewport());
            return true;
        }
    }
    return QPlainTextEdit::viewportEvent(event);
}

// --- Keys -------------------------------------------------------------------------------------

bool ProgramEditor::handleCommandKey(const QKeyEvent* key, bool act) {
    // One switch serves two questions. With act false it just tells whether the key is taken, for
    // ShortcutOverride; with act true it also runs the action. A key added here therefore works in
    // both places.
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // Shift is let through because F3 uses it for the direction; Escape excludes it separately.
    const bool plain = (modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
    std::function<void()> action;
    switch (key->key()) {
        case Qt::Key_F:
            if (isCtrl(modifiers) && !shift) {
                action = [this] { openFindBar(); };
            }
            break;
        case Qt::Key_F3:
            if (plain) {
                action = [this, shift] { findAgain(shift); };
            }
            break;
        case Qt::Key_G:
            if (isCtrl(modifiers)) {
                action = [this, shift] { goToNextMark(shift); };
            }
            break;
        // On many keyboards plus is Shift with the equals key, so both key codes count and Shift
        // is not tested.
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            if (isCtrl(modifiers)) {
                action = [this] { zoomBy(1); };
            }
            break;
        case Qt::Key_Minus:
            if (isCtrl(modifiers) && !shift) {
                action = [this] { zoomBy(-1); };
            }
            break;
        case Qt::Key_0:
            if (isCtrl(modifiers) && !shift) {
                // zoomBy takes a difference in pixels: at size 20 the step is 13 - 20 = -7.
                action = [this] { zoomBy(kStandardPixelSize - textPixelSize()); };
            }
            break;
        case Qt::Key_Escape:
            // Escape is taken only while the find bar is open; otherwise it is left to the base
            // class and the window.
            if (plain && !shift && findBar_->isVisibleTo(this)) {
                action = [this] { closeFindBar(); };
            }
            break;
        default:
            break;
    }
    if (action && act) {
        action();
    }
    return static_cast<bool>(action);
}

bool ProgramEditor::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        handleCommandKey(static_cast<QKeyEvent*>(event), false)) {
        event->accept();  // the key press comes to this editor, not to a shortcut of the window
        return true;
    }
    return QPlainTextEdit::event(event);
}

void ProgramEditor::keyPressEvent(QKeyEvent* event) {
    if (handleCommandKey(event, true)) {
        event->accept();
        return;
    }
    // While the depth is above 0, onContentsChanged treats a change as typing. It is a count
    // rather than a flag because handlers nest: a paste by key passes through insertFromMimeData,
    // whose return must not end the key press around it.
    ++userInputDepth_;
    QPlainTextEdit::keyPressEvent(event);
    --userInputDepth_;
}

void ProgramEditor::inputMethodEvent(QInputMethodEvent* event) {
    ++userInputDepth_;
    QPlainTextEdit::inputMethodEvent(event);
    --userInputDepth_;
}

// A paste from the context menu comes here without a key press, so this handler has to count
// itself.
void ProgramEditor::insertFromMimeData(const QMimeData* source) {
    ++userInputDepth_;
    QPlainTextEdit::insertFromMimeData(source);
    --userInputDepth_;
}

void ProgramEditor::dropEvent(QDropEvent* event) {
    ++userInputDepth_;
    QPlainTextEdit::dropEvent(event);
    --userInputDepth_;
}

// --- Going to marks and reported lines ---------------------------------------------------------

void ProgramEditor::placeCaret(int position) {
    QTextCursor cursor(document());
    // The last valid position is one less than characterCount: "abc" counts 4 and allows 0 to 3.
    // The clamp matters because QTextCursor refuses a position out of range and stays where it is.
    cursor.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool ProgramEditor::goToNextMark(bool backwards) {
    // After a recent edit the marks may be out of date, so the waiting check is run before a
    // target is chosen.
    if (checkPending()) {
        checkNow();
    }
    const std::vector<TextMark>& marks = marks_.marks;
    if (marks.empty()) {
        return false;
    }
    const QTextBlock line = textCursor().block();
    const TextMark* target = nullptr;
    if (backwards) {
        const auto before = std::find_if(marks.rbegin(), marks.rend(), [&](const TextMark& mark) {
            // Marks on the caret's own line are passed over, so a line with several marks is one
            // stop. With none above, the search goes on from the last mark of the text.
            return mark.start < line.position();
        });
        target = before != marks.rend() ? &*before : &marks.back();
        // The first mark of that line, where its reasons start.
        const MarkRange range = marksInBlock(marks, document()->findBlock(target->start));
        target = &marks[range.first];
    } else {
        // The block's length includes its separator, so lineEnd is where the next line starts. For
        // a line at 40 of length 10, a mark at 45 is skipped and one at 50 is taken.
        const int lineEnd = line.position() + line.length();
        const auto after = std::find_if(marks.begin(), marks.end(), [&](const TextMark& mark) {
            return mark.start >= lineEnd;
        });
        // Past the last mark it starts again at the first. If the caret's line holds the only
        // marks, the caret goes to the first of those.
        target = after != marks.end() ? &*after : &marks.front();
    }
    placeCaret(target->start);
    const QString text = marginToolTip(document()->findBlock(target->start));
    QToolTip::showText(viewport()->mapToGlobal(cursorRect().bottomLeft()),
                       Qt::convertFromPlainText(text), viewport());
    return true;
}

bool ProgramEditor::goToReportedLine(const QTextBlock& reportBlock) {
    const std::optional<QTextBlock> line = reportedLine(reportBlock);
    if (!line) {
        return false;
    }
    // A mark on the line is the best target. Without one the caret goes to the first character
    // that is not a blank.
    const MarkRange range = marksInBlock(marks_.marks, *line);
    if (!range.empty()) {
        placeCaret(marks_.marks[range.first].start);
    } else {
        const QString text = line->text();
        int first = 0;
        // Codes up to 32 cover space, tab and the control characters. On a blank line the loop
        // runs to the end and the caret lands there.
        while (first < text.size() && text[first].unicode() <= 32) {
            ++first;
        }
        placeCaret(line->position() + first);
    }
    return true;
}

void ProgramEditor::marginClicked(const QTextBlock& block) {
    if (!block.isValid()) {
        return;
    }
    if (hasReportIn(marks_.reports, block)) {
        goToReportedLine(block);
    } else {
        const MarkRange range = marksInBlock(marks_.marks, block);
        // A click beside an unmarked line changes neither the caret nor the focus.
        if (range.empty()) {
            return;
        }
        placeCaret(marks_.marks[range.first].start);
    }
    setFocus(Qt::MouseFocusReason);
}

// --- Find ---------------------------------------------------------------------------------------

void ProgramEditor::openFindBar() {
    const QString selected = textCursor().selectedText();
    // The selection becomes the search text unless it spans lines; QTextCursor::selectedText gives
    // a line break as a paragraph separator.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) {
        findBar_->field()->setText(selected);
    }
    findBar_->showNotFound(QString());
    findBar_->show();
    // Comes after show because the layout reserves room for the bar only when it is visible.
    layoutSideWidgets();
    findBar_->field()->selectAll();
    findBar_->field()->setFocus(Qt::ShortcutFocusReason);
}

void ProgramEditor::closeFindBar() {
    findBar_->hide();
    layoutSideWidgets();
    setFocus(Qt::ShortcutFocusReason);
}

bool ProgramEditor::findAgain(bool backwards) {
    if (findBar_->text().isEmpty()) {
        openFindBar();
        return false;
    }
    // The cursor still selects the last match. QTextDocument::find starts behind a selection, or
    // ahead of it when going backwards, so the same match is not found again at once.
    return findFrom(textCursor(), backwards);
}

bool ProgramEditor::findFrom(const QTextCursor& from, bool backwards) {
    const QString sought = findBar_->text();
    if (sought.isEmpty()) {
        findBar_->showNotFound(QString());
        return false;
    }
    // No other flags are set, so the search ignores case and also matches inside words.
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor found = document()->find(sought, from, flags);
    if (found.isNull()) {
        // Round the end of the text to its other end.
        QTextCursor start(document());
        if (backwards) {
            start.movePosition(QTextCursor::End);
        }
        // One more try from the other end, which may come back to the current match when it is the
        // only one.
        found = document()->find(sought, start, flags);
    }
    if (found.isNull()) {
        findBar_->showNotFound(notFoundText(language_));
        return false;
    }
    findBar_->showNotFound(QString());
    setTextCursor(found);
    ensureCursorVisible();
    return true;
}

// --- Zoom ---------------------------------------------------------------------------------------

int ProgramEditor::textPixelSize() const {
    // Qt gives -1 for a font sized in points, so zooming by steps counts on a size set in pixels.
    return font().pixelSize();
}

void ProgramEditor::setTextPixelSize(int pixelSize) {
    pixelSize = std::clamp(pixelSize, kSmallestPixelSize, kLargestPixelSize);
    if (pixelSize == textPixelSize()) {
        return;
    }
    QFont larger = font();
    larger.setPixelSize(pixelSize);
    // The font change comes back through changeEvent, which fits the margin to the new line
    // height.
    setFont(larger);
}

void ProgramEditor::zoomBy(int steps) {
    const int before = textPixelSize();
    setTextPixelSize(before + steps);
    // A step stopped by the limits is not reported: at 40, one step up is clamped to 40. A direct
    // call of setTextPixelSize does not report either.
    if (textPixelSize() != before && onTextPixelSizeChanged) {
        onTextPixelSizeChanged(textPixelSize());
    }
}

void ProgramEditor::wheelEvent(QWheelEvent* event) {
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QPlainTextEdit::wheelEvent(event);
        return;
    }
    // One notch of an ordinary wheel is 120 eighths of a degree, and one step of zoom.
    wheelRemainder_ += event->angleDelta().y();
    // Division drops the fraction towards zero in both directions. Three turns of 50 make 150: one
    // step, with 30 kept. A total of -150 gives -1 and keeps -30.
    const int steps = wheelRemainder_ / 120;
    wheelRemainder_ -= steps * 120;
    if (steps != 0) {
        zoomBy(steps);
    }
    event->accept();
}

// --- Layout and the margin ---------------------------------------------------------------------

int ProgramEditor::marginWidth() const {
    // Follows the font but never falls below 16: a line height of 16 gives 12 + 4, and a height of
    // 24 gives 18 + 4 = 22.
    return std::max(12, fontMetrics().height() * 3 / 4) + 4;
}

QWidget* ProgramEditor::margin() const {
    return margin_;
}

void ProgramEditor::layoutSideWidgets() {
    // isVisibleTo also answers true before the window itself is on screen, so an open bar gets its
    // room from the start.
    const bool findShown = findBar_->isVisibleTo(this);
    const int findHeight = findShown ? findBar_->sizeHint().height() : 0;
    // Must come before viewport()->geometry() is read, since it moves and resizes the viewport.
    setViewportMargins(marginWidth(), 0, 0, findHeight);
    const QRect area = contentsRect();
    const QRect text = viewport()->geometry();
    margin_->setGeometry(area.left(), text.top(), marginWidth(), text.height());
    if (findShown) {
        // QRect::bottom() and right() name the last pixel inside, hence the + 1. The bar starts at
        // the left edge of the area, so it also runs below the margin.
        findBar_->setGeometry(area.left(), text.bottom() + 1, text.right() - area.left() + 1,
                              findHeight);
    }
}

void ProgramEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    layoutSideWidgets();
}

void ProgramEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The width of the margin depends on the font's height, so another font needs a new layout.
    if (event->type() == QEvent::FontChange) {
        layoutSideWidgets();
    }
}

void ProgramEditor::paintMargin(QPaintEvent* event) {
    QPainter painter(margin_);
    painter.fillRect(event->rect(), kMarginBackground);
    painter.setRenderHint(QPainter::Antialiasing);
    const int lineHeight = fontMetrics().height();
    // With a margin of 16 and a line height of 16, the smaller of 10 and 12 gives a mark of 10
    // pixels; small fonts still get 6.
    const int size = std::max(6, std::min(margin_->width() - 6, lineHeight - 4));
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= event->rect().bottom()) {
        const qreal height = blockBoundingRect(block).height();
        // Blocks above the strip to repaint are not drawn, yet their height is still added to top
        // below, or the marks further down would be misplaced.
        if (block.isVisible() && top + height >= event->rect().top()) {
            // Centred on the first line of the block, so that in a wrapped block the mark stands
            // where the text begins.
            const QRectF spot((margin_->width() - size) / 2.0, top + (lineHeight - size) / 2.0,
                              size, size);
            QPainterPath shape;
            QColor colour;
            if (hasReportIn(marks_.reports, block)) {
                // An arrow: this line leads to another one.
                shape.moveTo(spot.topLeft());
                shape.lineTo(spot.right(), spot.center().y());
                shape.lineTo(spot.bottomLeft());
                shape.closeSubpath();
                colour = kErrorMarkColour;
            } else if (const auto severity =
                           worstSeverity(marks_.marks, marksInBlock(marks_.marks, block))) {
                if (*severity == DiagnosticSeverity::Error) {
                    shape.addEllipse(spot);
                    colour = kErrorMarkColour;
                } else {
                    shape.moveTo(spot.center().x(), spot.top());
                    shape.lineTo(spot.bottomRight());
                    shape.lineTo(spot.bottomLeft());
                    shape.closeSubpath();
                    colour = kWarningMarkColour;
                }
            }
            // A default QColor is invalid, so a line with neither a report nor a mark draws
            // nothing.
            if (colour.isValid()) {
                painter.fillPath(shape, colour);
            }
        }
        top += height;
        block = block.next();
    }
}

}  // namespace zmu
