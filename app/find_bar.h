// SPDX-License-Identifier: GPL-3.0-or-later
// The text area's find bar, as in common editors: a label, a field for the text sought, buttons
// for the next and the previous occurrence, a word when the text does not occur and a button that
// closes the bar. Enter and F3 look for the next occurrence, Shift with either for the previous
// one, Esc closes the bar.
#pragma once

#include <QWidget>

#include "app/diagnostic_texts.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace zmu {

class FindBar final : public QWidget {
    Q_OBJECT

  public:
    explicit FindBar(QWidget* parent);

    QLineEdit* field() const { return field_; }
    QLabel* label() const { return label_; }
    QLabel* status() const { return status_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* closeButton() const { return close_; }
    QString text() const;
    void showNotFound(const QString& message);  // an empty message clears it
    // The label and the buttons' tooltips follow the window's language.
    void setLanguage(TextLanguage language);

  signals:
    void findRequested(bool backwards);
    void textEdited();  // look again from the start of the current match
    void closeRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* label_;
    QLineEdit* field_;
    QToolButton* previous_;
    QToolButton* next_;
    QLabel* status_;
    QToolButton* close_;
};

}  // namespace zmu
