#include "app/find_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace zmu {

FindBar::FindBar(QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(this)), status_(new QLabel(this)) {
    setObjectName(QStringLiteral("findBar"));
    field_->setObjectName(QStringLiteral("findText"));
    status_->setObjectName(QStringLiteral("findStatus"));
    status_->setTextFormat(Qt::PlainText);
    QPalette statusPalette = status_->palette();
    statusPalette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    status_->setPalette(statusPalette);
    setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(6);
    layout->addWidget(field_, 1);
    layout->addWidget(status_, 0);

    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textEdited, this, [this] {
        showNotFound(QString());
        emit textEdited();
    });
}

QString FindBar::text() const {
    return field_->text();
}

void FindBar::showNotFound(const QString& message) {
    status_->setText(message);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_) {
        return QWidget::eventFilter(watched, event);
    }
    const bool shortcut = event->type() == QEvent::ShortcutOverride;
    if (event->type() != QEvent::KeyPress && !shortcut) {
        return false;
    }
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
            return true;
        case Qt::Key_Escape:
            if (shortcut) {
                event->accept();
            } else {
                emit closeRequested();
            }
            return true;
        default:
            return false;
    }
}

}  // namespace zmu
