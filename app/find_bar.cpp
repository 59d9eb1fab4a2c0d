// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/find_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace zmu {

namespace {

QToolButton* barButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                       const QString& fallbackText) {
    // The parent owns the button, so the bar needs no destructor for it.
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    if (button->icon().isNull()) {
        button->setText(fallbackText);  // a style without the icon still shows what it does
    }
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);  // the focus stays in the field, for Enter and F3
    return button;
}

}  // namespace

// Builds the children, lays them out in one row and turns their events into the bar's three
// signals; the search itself is left to whoever listens.
FindBar::FindBar(QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      field_(new QLineEdit(this)),
      previous_(barButton(this, "findPrevious", QStyle::SP_ArrowUp, QStringLiteral("\u25B2"))),
      next_(barButton(this, "findNext", QStyle::SP_ArrowDown, QStringLiteral("\u25BC"))),
      status_(new QLabel(this)),
      close_(
          barButton(this, "findClose", QStyle::SP_TitleBarCloseButton, QStringLiteral("\u2715"))) {
    setObjectName(QStringLiteral("findBar"));
    label_->setObjectName(QStringLiteral("findLabel"));
    // With the buddy set, the letter after "&" in the label's text becomes an Alt shortcut that
    // moves the focus to the field.
    label_->setBuddy(field_);
    field_->setObjectName(QStringLiteral("findText"));
    field_->setClearButtonEnabled(true);
    status_->setObjectName(QStringLiteral("findStatus"));
    // Keeps a message from being read as rich text.
    status_->setTextFormat(Qt::PlainText);
    QPalette statusPalette = status_->palette();
    statusPalette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    status_->setPalette(statusPalette);
    // A child widget paints no background of its own by default, and what lies beneath the bar
    // would show through.
    setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(6);
    layout->addWidget(label_, 0);
    // The only stretch in the row: the field takes all the spare width.
    layout->addWidget(field_, 1);
    layout->addWidget(previous_, 0);
    layout->addWidget(next_, 0);
    layout->addWidget(status_, 0);
    layout->addWidget(close_, 0);
    setLanguage(TextLanguage::English);

    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textEdited, this, [this] {
        // The old message goes before the signal, so that a listener that searches at once can set
        // a new one without it being wiped.
        showNotFound(QString());
        emit textEdited();
    });
    connect(next_, &QToolButton::clicked, this, [this] { emit findRequested(false); });
    connect(previous_, &QToolButton::clicked, this, [this] { emit findRequested(true); });
    connect(close_, &QToolButton::clicked, this, &FindBar::closeRequested);
}

QString FindBar::text() const {
    return field_->text();
}

void FindBar::showNotFound(const QString& message) {
    status_->setText(message);
}

void FindBar::setLanguage(TextLanguage language) {
    const bool russian = language == TextLanguage::Russian;
    label_->setText(russian ? QStringLiteral("&Найти:") : QStringLiteral("&Find:"));
    previous_->setToolTip(russian ? QStringLiteral("Предыдущее (Shift+F3)")
                                  : QStringLiteral("Previous (Shift+F3)"));
    next_->setToolTip(russian ? QStringLiteral("Следующее (F3)") : QStringLiteral("Next (F3)"));
    close_->setToolTip(russian ? QStringLiteral("Закрыть (Esc)") : QStringLiteral("Close (Esc)"));
    // A shown message is replaced by the standard one in the new language, whatever it said; an
    // empty status stays empty.
    if (!status_->text().isEmpty()) {
        showNotFound(notFoundText(language));
    }
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_) {
        return QWidget::eventFilter(watched, event);
    }
    // Qt first offers a key as ShortcutOverride. Accepting it keeps window shortcuts from taking
    // the key, which then arrives as a KeyPress; only that second event emits a signal, so one
    // press searches once.
    const bool shortcut = event->type() == QEvent::ShortcutOverride;
    if (event->type() != QEvent::KeyPress && !shortcut) {
        return false;
    }
    // The cast is valid because both event types let through above are carried by QKeyEvent.
    auto* key = static_cast<QKeyEvent*>(event);
    const bool backwards = key->modifiers().testFlag(Qt::ShiftModifier);
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F3:
            if (shortcut) {
                event->accept();  // ours, not a shortcut's elsewhere in the window
            } else {
                emit findRequested(backwards);
            }
            // The field never sees these keys, for either event.
            return true;
        case Qt::Key_Escape:
            if (shortcut) {
                event->accept();
            } else {
                emit closeRequested();
            }
            return true;
        default:
            // All other keys go on to the field as ordinary typing.
            return false;
    }
}

}  // namespace zmu
