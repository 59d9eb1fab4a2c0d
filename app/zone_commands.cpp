// The zone commands: choosing the current zone in the zone list, reading a zone into the text area
// and writing the text area's program into a zone under a name.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <string>
#include <vector>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "codec/zone_decoder.h"
#include "layout/memory_map.h"

namespace zmu {

namespace {

// The tooltip shows the name as typed: a raw string would be guessed as rich text.
QString plainTooltip(const std::string& cp1251Name) {
    return cp1251Name.empty() ? QString() : Qt::convertFromPlainText(fromCp1251(cp1251Name));
}

}  // namespace

void TForm1::TABClick() {
    takeSelectedZone();
    TAB->setToolTip(plainTooltip(controller_.names()[controller_.currentZone()]));
    clearMemo();
}

void TForm1::TABSelectCell(int /*column*/, int /*row*/, bool& canSelect) {
    // Taken from the row that is still selected; the click that follows the move sets the new one.
    takeSelectedZone();
    TAB->setToolTip(plainTooltip(controller_.names()[controller_.currentZone()]));
    canSelect = true;
}

void TForm1::TABDblClick() {
    takeSelectedZone();
    TAB->setToolTip(plainTooltip(controller_.names()[controller_.currentZone()]));
    btnKrdClick();
}

void TForm1::btnKrdClick() {
    if (!mayDiscardEdits()) {
        return;
    }
    const DecodeView view = view_pusto->isChecked() ? DecodeView::AllFrames : DecodeView::Sentences;
    onWorker(
        [this, view](CommandReporter& reporter) { return controller_.readZone(view, reporter); },
        [this](LinkStatus status) {
            if (status != LinkStatus::Ok) {
                ShowLinkError(status);
            }
            // Show the program from its first line, also when the read failed and the old
            // text stays.
            mtext->setFocus();
            QTextCursor cursor = mtext->textCursor();
            cursor.movePosition(QTextCursor::Start);
            mtext->setTextCursor(cursor);
            mtext->ensureCursorVisible();
        });
}

// The name box of a zone write. The write asks from the worker: the dialogs open on the window's
// thread, the worker waiting for the answer.
class TForm1::NamePrompt final : public ZoneNamePrompt {
  public:
    explicit NamePrompt(TForm1& window) : window_(window) {}

    std::string askName(const std::string& offered) override {
        std::string chosen;
        window_.onWindowThread([&] {
            // The list shows the name offered while the box asks.
            const int row = rowOfZone(window_.controller_.currentZone());
            window_.TAB->item(row, 1)->setText(QString::fromStdString(offered));
            chosen = window_.env_.dialogs
                         .inputBox(&window_, QStringLiteral("   Name programm"),
                                   QString::fromStdString(offered), 255)
                         .toStdString();
        });
        return chosen;
    }
    void refuseName(const std::string& problem) override {
        window_.onWindowThread([&] {
            window_.env_.dialogs.showMessage(&window_, MessageKind::Error,
                                             window_.applicationTitle(),
                                             QString::fromStdString(problem));
        });
    }
    void nameShortened(const std::string& kept) override {
        window_.onWindowThread([&] {
            window_.env_.dialogs.showMessage(
                &window_, MessageKind::Plain, window_.applicationTitle(),
                QStringLiteral("The cassette keeps the first %1 characters of the name: %2")
                    .arg(kCatalogNameBytes)
                    .arg(QString::fromStdString(kept)));
        });
    }

  private:
    TForm1& window_;
};

bool TForm1::textCanBeStored() {
    const QString missing = charactersOutsideCp1251(mtext->toPlainText());
    if (missing.isEmpty()) {
        return true;
    }
    env_.dialogs.showMessage(this, MessageKind::Error, applicationTitle(),
                             QStringLiteral("The text holds characters that Windows-1251 cannot "
                                            "store: %1. Nothing was written.")
                                 .arg(missing));
    return false;
}

void TForm1::btnKwrClick() {
    if (refuseReadOnlyImage() || !textCanBeStored()) {
        return;
    }
    // The prompt asks from the worker, so it lives as long as the job.
    auto prompt = std::make_shared<NamePrompt>(*this);
    onWorker(
        [this, program = memoLines(), prompt](CommandReporter& reporter) {
            return controller_.writeZone(program, *prompt, reporter);
        },
        [this](const ZoneWriteResult& write) {
            showZoneWriteCheck(write);
            mtextTag = write.step == ZoneWriteStep::NotParsed ? 1 : 0;
            if (write.step == ZoneWriteStep::ZoneWritten) {
                unsavedEdits_ = false;  // the text is in the zone now
            }
            if (write.step != ZoneWriteStep::NotParsed && write.status != LinkStatus::Ok) {
                ShowLinkError(write.status);
            }
        });
}

}  // namespace zmu
