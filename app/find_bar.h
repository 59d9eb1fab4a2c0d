// The text area's find bar: a field for the text sought and a word when it does not occur. Enter
// and F3 look for the next occurrence, Shift with either for the previous one, Esc closes the bar.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace zmu {

class FindBar final : public QWidget {
    Q_OBJECT

  public:
    explicit FindBar(QWidget* parent);

    QLineEdit* field() const { return field_; }
    QLabel* status() const { return status_; }
    QString text() const;
    void showNotFound(const QString& message);  // an empty message clears it

  signals:
    void findRequested(bool backwards);
    void textEdited();  // look again from the start of the current match
    void closeRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* field_;
    QLabel* status_;
};

}  // namespace zmu
