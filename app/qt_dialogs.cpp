// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/box_fit.h"

namespace zmu {

// Runs the window's dialogs as modal Qt dialogs, each blocking its caller until it is answered.
// The open and save dialogs share one path, set up from a FileDialogState; fileName is written
// back only on acceptance, so a cancelled dialog leaves the caller's state as it was. Message and
// question boxes pass their text through fitBoxText and run under execOnScreen, the plain forms
// being the detailed ones with empty details.
QString qtNameFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    // Without a bar there is no separate pattern list to rework, so the text goes back unchanged.
    if (bar < 0) {
        return filter;
    }
    QString description = filter.left(bar);
    const QStringList patterns = filter.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList bothCases;
    for (const QString& pattern : patterns) {
        // The pattern as written comes first, and repeats are dropped: "*.zmu;*.ZMU" gives just
        // "*.zmu *.ZMU", while "*.Zmu" gives three variants.
        for (const QString& variant : {pattern, pattern.toLower(), pattern.toUpper()}) {
            if (!bothCases.contains(variant)) {
                bothCases.append(variant);
            }
        }
    }
    // The description shows its own pattern list; Qt takes the patterns from the last brackets.
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    // Only brackets that end the description are cut: "Image (*.ZMU)" becomes "Image" before the
    // new list is added, so the patterns do not appear twice.
    if (open >= 0 && description.endsWith(QLatin1Char(')'))) {
        description = description.left(open).trimmed();
    }
    return description + QStringLiteral(" (") + bothCases.join(QLatin1Char(' ')) + QLatin1Char(')');
}

void setUpFileDialog(QFileDialog& dialog, const FileDialogState& state, bool forSaving) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, !kNativeFileDialog);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The option is a negative one: Qt asks before overwriting only when the dialog saves and the
    // state wants the prompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(forSaving && state.overwritePrompt));
    dialog.setNameFilter(qtNameFilter(state.filter));
    QString suffix = state.defaultExt;
    // The suffix is passed without its dot, so ".zmu" and "zmu" give the same result.
    if (suffix.startsWith(QLatin1Char('.'))) {
        suffix.remove(0, 1);
    }
    dialog.setDefaultSuffix(suffix);
    const QFileInfo preset(state.fileName);
    // An absolute preset brings its own folder, which wins over initialDir; a bare or relative
    // name is selected from initialDir.
    if (!state.fileName.isEmpty() && preset.isAbsolute()) {
        dialog.setDirectory(preset.absolutePath());
        dialog.selectFile(preset.fileName());
    } else {
        dialog.setDirectory(state.initialDir);
        if (!state.fileName.isEmpty()) {
            dialog.selectFile(state.fileName);
        }
    }
}

namespace {

// A line under the field that follows what is typed; above the buttons.
void showTypedTextNote(QInputDialog& dialog, const TypedTextNote& note) {
    (void)dialog.sizeHint();  // the dialog makes its layout when first measured
    // If the layout is not a vertical box the cast gives null, and the dialog runs without the
    // note.
    auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
    if (layout == nullptr) {
        return;
    }
    auto* line = new QLabel(&dialog);
    line->setObjectName(QStringLiteral("typedTextNote"));
    line->setTextFormat(Qt::PlainText);
    // Set by hand for the preset, since the signal connected below comes only with later changes.
    line->setText(note(dialog.textValue()));
    // The buttons are the layout's last item, so inserting at count() - 1 puts the note just
    // before them.
    layout->insertWidget(layout->count() - 1, line);
    QObject::connect(&dialog, &QInputDialog::textValueChanged, line,
                     [line, note](const QString& typed) { line->setText(note(typed)); });
}

// The box sizes itself as it is shown; then it is kept within the screen.
int execOnScreen(QMessageBox& box) {
    // Queued before exec() because exec() blocks; the timer fires once the box's own event loop
    // runs. With the box as context the call is dropped if the box is destroyed first, which keeps
    // the captured reference valid.
    QTimer::singleShot(0, &box, [&box] { keepOnScreen(box); });
    return box.exec();
}

bool runFileDialog(QWidget* parent, FileDialogState& state, bool forSaving) {
    QFileDialog dialog(parent);
    setUpFileDialog(dialog, state, forSaving);
    // An empty selection counts as a cancel even when accepted; constFirst() below needs at least
    // one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    state.fileName = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

}  // namespace

bool QtDialogs::runOpenDialog(QWidget* parent, FileDialogState& state) {
    return runFileDialog(parent, state, false);
}

bool QtDialogs::runSaveDialog(QWidget* parent, FileDialogState& state) {
    return runFileDialog(parent, state, true);
}

// Does its own setup because filter, suffix and overwrite prompt do not apply to a folder. The
// chosen folder comes back in state.fileName, with native separators.
bool QtDialogs::runFolderDialog(QWidget* parent, FileDialogState& state) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog, !kNativeFileDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setDirectory(state.initialDir);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    state.fileName = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

void QtDialogs::showMessage(QWidget* parent, MessageKind kind, const QString& caption,
                            const QString& text) {
    showMessageWithDetails(parent, kind, caption, text, QString());
}

void QtDialogs::showMessageWithDetails(QWidget* parent, MessageKind kind, const QString& caption,
                                       const QString& text, const QString& details) {
    // Only Error gets an icon; other kinds are shown without one. The text is left empty here so
    // that the plain format is in force before the real text is set.
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, QString(), QMessageBox::Ok, parent);
    const BoxText fitted = fitBoxText(text, details);
    // Names and file names are never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(fitted.text);
    // The details area is plain text whatever it holds.
    box.setDetailedText(fitted.details);
    execOnScreen(box);
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
    return askYesNoWithDetails(parent, caption, text, QString());
}

bool QtDialogs::askYesNoWithDetails(QWidget* parent, const QString& caption, const QString& text,
                                    const QString& details) {
    QMessageBox box(QMessageBox::Question, caption, QString(), QMessageBox::Yes | QMessageBox::No,
                    parent);
    const BoxText fitted = fitBoxText(text, details);
    box.setTextFormat(Qt::PlainText);
    box.setText(fitted.text);
    // A scrolling text area of its own, shown on request: the box keeps a size that fits.
    box.setDetailedText(fitted.details);
    // Every question here guards against losing data: Enter must not answer it.
    box.setDefaultButton(QMessageBox::No);
    // Escape and closing the box count as No, the one button with a negative role, so anything but
    // an explicit Yes is a refusal.
    return execOnScreen(box) == QMessageBox::Yes;
}

// A cancelled dialog gives nullopt, while an accepted empty field gives an empty string, so a
// caller can tell the two apart.
std::optional<QString> QtDialogs::inputBox(QWidget* parent, const QString& caption,
                                           const QString& label, const QString& preset,
                                           int maxLength, const TypedTextNote& note) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(preset);
    // The limit comes after the preset, so a longer preset is cut to maxLength. Selecting comes
    // last, because a change of the limit drops the selection; typing then replaces the whole
    // preset.
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        field->setMaxLength(maxLength);
        field->selectAll();
    }
    // Added before the dialog is measured below, so that the note's line counts in its height.
    if (note) {
        showTypedTextNote(dialog, note);
    }
    // Wide enough for the caption in the title bar, with room for the window's own buttons.
    const int captionWidth = dialog.fontMetrics().horizontalAdvance(caption) + 160;
    // The larger width wins: a caption 300 pixels wide asks for 460, but a size hint of 520 would
    // still be used.
    dialog.resize(std::max(dialog.sizeHint().width(), captionWidth), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

}  // namespace zmu
