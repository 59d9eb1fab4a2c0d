// SPDX-License-Identifier: GPL-3.0-or-later
// History: what the program archive holds for the selected zone, and a search over the whole
// archive, in a dialog beside the window. A version is compared with the text area, with the zone
// on the cassette or with another version, or put into the text area as unsaved text, from where
// the operator writes it through the zone write and all its questions.
#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "app/history_dialog.h"
#include "app/program_diff_view.h"
#include "codec/text_lines.h"
#include "layout/memory_map.h"

namespace zmu {

namespace {

// Keeps the lines a zone read shows for a comparison, away from the text area; the progress and
// a warning still show on the window.
class KeptLines final : public CommandReporter {
  public:
    explicit KeptLines(CommandReporter& progressTo) : progressTo_(progressTo) {}
    void clearText() override { lines.clear(); }
    void appendLines(std::vector<std::string> more) override {
        lines.insert(lines.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    }
    // The archive's warning is the window's to show, as after any command.
    void appendWarning(std::string_view line) override { progressTo_.appendWarning(line); }
    void progress(int blocksDone, int blocksTotal) override {
        progressTo_.progress(blocksDone, blocksTotal);
    }

    std::vector<std::string> lines;

  private:
    CommandReporter& progressTo_;
};

struct ZoneLines {
    LinkStatus status = LinkStatus::Ok;
    std::vector<std::string> lines;
};

}  // namespace

void TForm1::wireHistoryCommands() {
    actHistory = new QAction(this);
    actHistory->setObjectName(QStringLiteral("actHistory"));
    actHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    actHistory->setShortcutContext(Qt::WindowShortcut);
    addAction(actHistory);  // the key works wherever the focus is in the window
    connect(actHistory, &QAction::triggered, this,
            [this] { runCommand([this] { historyClick(); }); });
}

void TForm1::addHistory(QMenu& menu) {
    actHistory->setText(inWindowLanguage("History\u2026", "История\u2026"));
    menu.addAction(actHistory);
    menu.addSeparator();
}

void TForm1::historyClick() {
    takeSelectedZone();
    if (history_) {
        history_->close();
    }
    HistoryActions actions;
    actions.compareWithText = [this](const ArchivedProgram& program) {
        const std::vector<std::string> text = memoLines();
        if (text == program.lines) {
            env_.dialogs.showMessage(history_, MessageKind::Plain, applicationTitle(),
                                     inWindowLanguage("The text area holds the same program.",
                                                      "В окне текста та же программа."));
            return;
        }
        const ProgramDiffCaptions captions{
            inWindowLanguage("Version and text area", "Версия и текст"),
            inWindowLanguage("version", "версия"),
            inWindowLanguage("text area", "текст"),
            inWindowLanguage("Unified diff", "Единый список отличий"),
        };
        (new ProgramDiffView(captions, program.lines, text, history_))->show();
    };
    actions.compareWithCassette = [this](const ArchivedProgram& program) {
        runCommand([this, program] { compareWithCassetteZone(program); });
    };
    actions.openInEditor = [this](const ArchivedProgram& program) {
        runCommand([this, program] { openArchivedProgram(program); });
    };
    auto* dialog =
        new HistoryDialog(archive_.archive, controller_.currentZone(),
                          view_pusto->isChecked() ? DecodeView::AllFrames : DecodeView::Sentences,
                          russianShown(), std::move(actions), this);
    dialog->setWindowFlag(Qt::Window);
    history_ = dialog;
    dialog->show();
}

void TForm1::compareWithCassetteZone(const ArchivedProgram& program) {
    const DecodeView view = view_pusto->isChecked() ? DecodeView::AllFrames : DecodeView::Sentences;
    onWorker(
        [this, zone = program.version.zone, view](CommandReporter& reporter) {
            KeptLines kept(reporter);
            const LinkStatus status = controller_.readZoneToCompare(zone, view, kept);
            return ZoneLines{status, std::move(kept.lines)};
        },
        [this, program](const ZoneLines& cassette) {
            if (cassette.status != LinkStatus::Ok) {
                ShowLinkError(cassette.status);
                return;
            }
            const int label = zoneLabel(program.version.zone);
            if (cassette.lines == program.lines) {
                env_.dialogs.showMessage(
                    history_, MessageKind::Plain, applicationTitle(),
                    inWindowLanguage("Zone %1 on the cassette holds the same program.",
                                     "В зоне %1 на кассете та же программа.")
                        .arg(label));
                return;
            }
            const ProgramDiffCaptions captions{
                inWindowLanguage("Version and zone %1", "Версия и зона %1").arg(label),
                inWindowLanguage("version", "версия"),
                inWindowLanguage("cassette", "кассета"),
                inWindowLanguage("Unified diff", "Единый список отличий"),
            };
            (new ProgramDiffView(captions, program.lines, cassette.lines, history_))->show();
        });
}

void TForm1::openArchivedProgram(const ArchivedProgram& program) {
    if (!mayDiscardEdits()) {
        return;
    }
    mtextTag = 0;
    setMemoText(joinTextLines(program.lines));
    controller_.takeArchivedProgram(program.version.name);
    textArea_->markUnsaved();
    activateWindow();
    mtext->setFocus();
}

}  // namespace zmu
