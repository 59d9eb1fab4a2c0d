// SPDX-License-Identifier: GPL-3.0-or-later
// What the window offers when the adapter misbehaves: the reason of a failed device operation in
// its message box's details, the link log saved to a file, and the adapter's self-test.
#include <QAction>
#include <QDialog>
#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <memory>

#include "app/Uglob.h"
#include "app/command_text.h"
#include "link/platform_hid_backend.h"

namespace zmu {

void TForm1::wireLinkDiagnostics() {
    actSaveLinkLog = new QAction(this);
    actSaveLinkLog->setObjectName(QStringLiteral("actSaveLinkLog"));
    actAdapterSelfTest = new QAction(this);
    actAdapterSelfTest->setObjectName(QStringLiteral("actAdapterSelfTest"));
    connect(actSaveLinkLog, &QAction::triggered, this,
            [this] { runCommand([this] { saveLinkLogClick(); }); });
    connect(actAdapterSelfTest, &QAction::triggered, this,
            [this] { runCommand([this] { adapterSelfTestClick(); }); });
}

void TForm1::addLinkDiagnostics(QMenu& menu) {
    actSaveLinkLog->setText(
        inWindowLanguage("Save link log\u2026", "Сохранить журнал связи\u2026"));
    actAdapterSelfTest->setText(
        inWindowLanguage("Adapter self-test\u2026", "Самопроверка адаптера\u2026"));
    menu.addSeparator();
    menu.addAction(actSaveLinkLog);
    menu.addAction(actAdapterSelfTest);
}

QString TForm1::linkFailureDetails() const {
    const std::string reason = controller_.lastLinkReason();
    if (reason.empty()) {
        return QString();
    }
    return inWindowLanguage("Reason: %1", "Причина: %1").arg(QString::fromStdString(reason));
}

void TForm1::saveLinkLogClick() {
    // A log is no program text: it is offered in the texts' folder but changes no file kind's
    // memory.
    FileDialogState state;
    state.initialDir = settings_.programText.folder;
    state.filter = inWindowLanguage("Text files (*.txt)|*.txt", "Текстовые файлы (*.txt)|*.txt");
    state.fileName = QStringLiteral("zmu-link-log.txt");
    state.defaultExt = QStringLiteral(".txt");
    if (!env_.dialogs.runSaveDialog(this, state)) {
        return;
    }
    // On the window's thread: the log is a snapshot, and no command runs meanwhile.
    const FileOutcome saved =
        controller_.saveLinkLog(localFilePath(state.fileName), "zmu", kPlatformHidLibraryName);
    if (saved != FileOutcome::Done) {
        showFileError("Cannot write file %1", "Не удаётся записать файл %1", state.fileName);
    }
}

void TForm1::adapterSelfTestClick() {
    onWorker(
        [this](CommandReporter& reporter) {
            return controller_.selfTest("zmu", SelfTestOptions{}, reporter);
        },
        [this](const SelfTestReport& report) {
            showSelfTestReport(QString::fromStdString(selfTestText(report)));
        });
}

void TForm1::showSelfTestReport(const QString& text) {
    if (selfTestReport_) {
        selfTestReport_->close();
    }
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("selfTestReport"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(inWindowLanguage("Adapter self-test", "Самопроверка адаптера"));
    auto* view = new QPlainTextEdit(dialog);
    view->setObjectName(QStringLiteral("selfTestText"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(text);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(view);
    dialog->resize(760, 480);
    selfTestReport_ = dialog;
    dialog->show();
}

}  // namespace zmu
