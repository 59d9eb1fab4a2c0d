// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery file: the text area's unsaved edits kept on disk, so that a crash, a signal or the
// end of the desktop session does not lose them. The next start offers them back.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace zmu {

class AppClock;
class Dialogs;
class TForm1;

struct RecoveredText {
    QString text;
    QDateTime keptAt;  // local time
};

// One file of UTF-8 text: a first line "zmu unsaved text, kept at <ISO 8601 local time>", then the
// text area's text as it was.
class RecoveryFile {
  public:
    explicit RecoveryFile(QString path) : path_(std::move(path)) {}
    // unsaved-text.txt in the program's data folder (~/.local/share/zmu, %LOCALAPPDATA%\zmu).
    static RecoveryFile inDataFolder();

    const QString& path() const { return path_; }
    // Replaces the file once the new one is complete; false when it could not be written.
    bool keep(const QString& text, const QDateTime& at) const;
    // nullopt when there is none, or it is not a recovery file.
    std::optional<RecoveredText> read() const;
    void remove() const;

  private:
    QString path_;
};

// Keeps a window's unsaved edits in the recovery file: a short time after the last edit, and at
// once when asked; removes it when the edits are saved or given up.
class RecoveryKeeper final : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kDelayAfterEdit{2000};

    RecoveryKeeper(TForm1& window, RecoveryFile file, AppClock& clock,
                   std::chrono::milliseconds delay = kDelayAfterEdit);

    // At the start: a text kept by an earlier run is offered. Yes puts it in the text area as
    // unsaved edits, No deletes it. unanswered tells, after the box, that the program is ending
    // and nobody answered: the file is left for the next start.
    void offerRecoveredText(Dialogs& dialogs, const std::function<bool()>& unanswered);
    // Writes the unsaved edits now (on a signal, at the session's end); removes the file when
    // there are none.
    void keepNow();
    // The program ends with the operator's consent to lose the edits.
    void forget();

  private:
    void scheduleKeep();

    TForm1& window_;
    RecoveryFile file_;
    AppClock& clock_;
    std::chrono::milliseconds delay_;
    unsigned generation_ = 0;  // a later edit outdates a keep scheduled before it
    // False while a text kept by an earlier run is offered and not yet taken or refused: the file
    // is left alone until then.
    bool settled_ = true;
};

}  // namespace zmu
