// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/history_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "app/command_text.h"
#include "app/program_diff_view.h"
#include "app/window_style.h"
#include "layout/memory_map.h"
#include "session/archived_zone_text.h"

namespace zmu {

namespace {

// Lists archived zone programs and hands a chosen one to the window's actions or to a diff view. A
// search replaces shown_ and the rows together; each row carries its index into shown_, so the two
// must change in step. Program text is not kept: a selection change, and a press of a compare or
// open button, read the zone images from the archive again through selectedPrograms. The
// constructor builds the widgets and ends with an empty search, which lists the dialog's own zone.
// Column's values are the tree's column numbers, with ColumnCount last as their count.
enum Column { Time, Zone, Direction, Name, Pc, Where, Repeats, ColumnCount };

// Rows the list shows at most: a workshop's archive holds a zone's versions by the hundred
// thousand, and the newest are the ones wanted; the search finds older ones.
constexpr std::size_t kShownVersions = 1000;

QPushButton* actionButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the search
    // field would then press one of them as well as start the search.
    button->setAutoDefault(false);
    return button;
}

// Takes seconds since the Unix epoch and shows them in this PC's time zone, so one record reads
// differently across zones: 0 is 1970-01-01 03:00:00 at a three-hour offset.
QString localTime(std::int64_t timeUtc) {
    return QDateTime::fromSecsSinceEpoch(timeUtc).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// The dialog shares ownership of the archive, so the archive lives at least as long as the dialog.
// Members of actions may be left empty; passOn tests them before a call.
HistoryDialog::HistoryDialog(std::shared_ptr<const archive::ProgramArchive> archive, int zone,
                             DecodeView view, bool russian, HistoryActions actions, QWidget* parent)
    : QDialog(parent),
      archive_(std::move(archive)),
      zone_(zone),
      view_(view),
      russian_(russian),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("history"));
    // Closing deletes the dialog, so it has to be created with new, and a pointer kept to it
    // dangles after the close unless it is a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(inLanguage("History of zone %1", "История зоны %1").arg(zoneLabel(zone)));
    resize(980, 640);

    searchField = new QLineEdit(this);
    searchField->setObjectName(QStringLiteral("historySearch"));
    searchField->setPlaceholderText(
        inLanguage("Name or program text, such as G77", "Имя или текст программы, например G77"));
    searchField->setClearButtonEnabled(true);
    searchButton = actionButton(QStringLiteral("historySearchButton"),
                                inLanguage("Search archive", "Искать в архиве"), this);
    connect(searchButton, &QPushButton::clicked, this, [this] { search(searchField->text()); });
    connect(searchField, &QLineEdit::returnPressed, this, [this] { search(searchField->text()); });

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("historyHeading"));
    // The heading repeats what the user typed and the text of exceptions; with automatic format
    // detection a search for <b> could be taken as markup.
    heading->setTextFormat(Qt::PlainText);

    versions = new QTreeWidget(this);
    versions->setObjectName(QStringLiteral("historyVersions"));
    versions->setRootIsDecorated(false);
    // Ctrl and Shift can pick several rows, which comparing two versions needs.
    versions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    versions->setColumnCount(ColumnCount);
    versions->setHeaderLabels({inLanguage("Time", "Время"), inLanguage("Zone", "Зона"),
                               inLanguage("Direction", "Направление"), inLanguage("Name", "Имя"),
                               inLanguage("PC", "Компьютер"), inLanguage("Where", "Где"),
                               inLanguage("Times", "Раз")});
    versions->header()->setStretchLastSection(false);
    versions->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for the whole header, which sets the mode of all the columns. Where
    // then takes the spare width, and long paths give way before the other columns do.
    versions->header()->setSectionResizeMode(Where, QHeaderView::Stretch);
    connect(versions, &QTreeWidget::itemSelectionChanged, this, [this] { showSelection(); });

    programText = new QPlainTextEdit(this);
    programText->setObjectName(QStringLiteral("historyText"));
    programText->setReadOnly(true);
    programText->setLineWrapMode(QPlainTextEdit::NoWrap);
    programText->setFont(fixedPitchFont());

    compareText = actionButton(QStringLiteral("historyCompareText"),
                               inLanguage("Compare with text area", "Сравнить с текстом"), this);
    compareCassette =
        actionButton(QStringLiteral("historyCompareCassette"),
                     inLanguage("Compare with cassette zone", "Сравнить с зоной кассеты"), this);
    compareVersions =
        actionButton(QStringLiteral("historyCompareVersions"),
                     inLanguage("Compare the two selected", "Сравнить две выбранные"), this);
    openInEditor = actionButton(QStringLiteral("historyOpen"),
                                inLanguage("Open in the editor", "Открыть в редакторе"), this);
    // Ties a button to one member of actions_, looked up at the click. The inner lambda copies
    // action because passOn's parameters are gone by then. The programs are read afresh, so a
    // version whose image can no longer be read does nothing even though its button was enabled.
    const auto passOn = [this](
                            QPushButton* button,
                            std::function<void(const ArchivedProgram&)> HistoryActions::*action) {
        connect(button, &QPushButton::clicked, this, [this, action] {
            const std::vector<ArchivedProgram> selected = selectedPrograms();
            if (selected.size() == 1 && actions_.*action) {
                (actions_.*action)(selected.front());
            }
        });
    };
    passOn(compareText, &HistoryActions::compareWithText);
    passOn(compareCassette, &HistoryActions::compareWithCassette);
    passOn(openInEditor, &HistoryActions::openInEditor);
    connect(compareVersions, &QPushButton::clicked, this, [this] { compareSelectedVersions(); });

    auto* searchRow = new QHBoxLayout();
    searchRow->addWidget(searchField, 1);
    searchRow->addWidget(searchButton);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(versions);
    split->addWidget(programText);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(compareText);
    buttons->addWidget(compareCassette);
    buttons->addWidget(compareVersions);
    buttons->addStretch(1);
    buttons->addWidget(openInEditor);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(heading);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // Must stay last: filling the list runs showSelection, which uses programText and the four
    // buttons below it.
    search(QString());
}

// Both texts are UTF-8. A %1 in them is left in place for the caller to fill with arg.
QString HistoryDialog::inLanguage(const char* english, const char* russian) const {
    return QString::fromUtf8(russian_ ? russian : english);
}

// Each way out goes through showVersions, so a refused or failed search also clears the earlier
// list, text and buttons instead of leaving them under a new heading.
void HistoryDialog::search(const QString& text) {
    if (archive_ == nullptr) {
        showVersions({}, inLanguage("The archive is off: the window records no programs.",
                                    "Архив выключен: окно не сохраняет программы."));
        return;
    }
    const QString wanted = text.trimmed();
    // Programs are stored in Windows-1251, so a character outside it can match nothing: a search
    // for Ω5 stops here and names Ω. It also leaves toCp1251 below with text it can represent.
    const QString missing = charactersOutsideCp1251(wanted);
    if (!missing.isEmpty()) {
        showVersions({}, inLanguage("No program can hold these characters: %1.",
                                    "Таких символов не бывает в программах: %1.")
                             .arg(missing));
        return;
    }
    // Reading a large archive the first time on a PC takes a while: the cursor says so.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so the one set above needs exactly one restore; the guard gives it
    // on the early return and after an exception too.
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    try {
        if (wanted.isEmpty()) {
            // Asks for 1001 versions to show 1000: the extra one tells cutToShown that there are
            // more without counting the archive.
            std::vector<archive::ZoneVersion> found = archive_->history(zone_, kShownVersions + 1);
            // Has to come before showVersions, as it trims found as well as making the note.
            const QString more = cutToShown(found);
            showVersions(found,
                         found.empty()
                             ? inLanguage("The archive holds nothing for zone %1 yet.",
                                          "В архиве пока нет ничего для зоны %1.")
                                   .arg(zoneLabel(zone_))
                             : inLanguage("Zone %1: the versions the archive holds, newest first.",
                                          "Зона %1: версии из архива, новые сверху.")
                                       .arg(zoneLabel(zone_)) +
                                   more);
            return;
        }
        std::vector<archive::ZoneVersion> found =
            archive_->search(toCp1251(wanted), kShownVersions + 1);
        const QString more = cutToShown(found);
        // The note is joined on after arg has put in the search text, so a %1 typed by the user is
        // not filled in by a later arg.
        showVersions(found, found.empty() ? inLanguage("The archive holds no program with \"%1\".",
                                                       "В архиве нет программы с «%1».")
                                                .arg(wanted)
                                          : inLanguage("Programs with \"%1\", newest first.",
                                                       "Программы с «%1», новые сверху.")
                                                    .arg(wanted) +
                                                more);
    } catch (const std::exception& error) {  // a folder gone, unreadable, or not an archive
        // The exception's text is read as UTF-8 and goes into the heading above an emptied list.
        showVersions({}, inLanguage("The archive cannot be read: %1", "Архив не читается: %1")
                             .arg(QString::fromStdString(error.what())));
    }
}

// Expects found newest first, since it cuts the tail. 1000 versions pass untouched with no note;
// 1001 become 1000 with one. The note starts with a space because it continues the heading.
QString HistoryDialog::cutToShown(std::vector<archive::ZoneVersion>& found) const {
    if (found.size() <= kShownVersions) {
        return QString();
    }
    found.resize(kShownVersions);
    return inLanguage(
               " Only the newest %1 are listed: search for a name or a program's text to "
               "find older ones.",
               " Показаны только %1 новых: поиск по имени или тексту программы найдёт "
               "более старые.")
        .arg(kShownVersions);
}

void HistoryDialog::showVersions(const std::vector<archive::ZoneVersion>& found,
                                 const QString& what) {
    heading->setText(what);
    // The old rows hold indexes into the old list, so they are removed straight after it is
    // replaced.
    shown_ = found;
    versions->clear();
    for (std::size_t index = 0; index < shown_.size(); ++index) {
        const archive::ZoneVersion& version = shown_[index];
        auto* row = new QTreeWidgetItem(versions);
        row->setText(Time, localTime(version.origin.timeUtc));
        row->setText(Zone, QString::number(zoneLabel(version.zone)));
        row->setText(Direction, version.origin.direction == archive::Direction::ReadFrom
                                    ? inLanguage("read from", "прочитана из")
                                    : inLanguage("written to", "записана в"));
        row->setText(Name, fromCp1251(version.name));
        row->setText(Pc, QString::fromStdString(version.origin.pc));
        row->setText(Where,
                     version.origin.where == "cassette"
                         ? inLanguage("cassette", "кассета")
                         : QDir::toNativeSeparators(QString::fromStdString(version.origin.where)));
        // A count shows from two up: 3 gives ×3, while 1 leaves the cell blank.
        row->setText(Repeats, version.repeats > 1 ? QStringLiteral("\u00d7%1").arg(version.repeats)
                                                  : QString());
        // The column may be too narrow for a path; the tooltip gives it whole.
        row->setToolTip(Where, row->text(Where));
        // The index sits under UserRole, where it is not displayed. selectedPrograms reads it back
        // from the same column and role with toULongLong.
        row->setData(Time, Qt::UserRole, static_cast<qulonglong>(index));
    }
    if (versions->topLevelItemCount() > 0) {
        versions->setCurrentItem(versions->topLevelItem(0));
    }
    // Needed when there are no rows: on first opening no selection change would come, and the
    // buttons would stay enabled as Qt creates them.
    showSelection();
}

// Needs a non-null archive_, which holds because rows exist only after search has passed its null
// check. Exceptions from the archive go up to selectedPrograms. The same view_ decodes each
// version, so two compared texts differ by content and not by view.
std::optional<ArchivedProgram> HistoryDialog::programOf(const archive::ZoneVersion& version) const {
    const std::optional<archive::ZoneImage> image = archive_->image(version.contentId);
    if (!image) {
        return std::nullopt;
    }
    return ArchivedProgram{version, archivedZoneText(*image, view_)};
}

// Walks the rows from the top instead of using the order of selection, because
// compareSelectedVersions takes the first result as the newer. The result can be shorter than the
// selection, so showSelection checks both counts.
std::vector<ArchivedProgram> HistoryDialog::selectedPrograms() const {
    std::vector<ArchivedProgram> programs;
    for (int index = 0; index < versions->topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = versions->topLevelItem(index);
        if (!row->isSelected()) {
            continue;
        }
        const auto shownIndex = row->data(Time, Qt::UserRole).toULongLong();
        try {
            // at() throws on an index outside shown_, which ends in the same catch as a failed
            // read.
            if (std::optional<ArchivedProgram> program = programOf(shown_.at(shownIndex))) {
                programs.push_back(std::move(*program));
            }
        } catch (const std::exception&) {
            // Left out as a missing image is; showSelection says why.
        }
    }
    return programs;
}

void HistoryDialog::showSelection() {
    const int selectedRows = static_cast<int>(versions->selectedItems().size());
    const std::vector<ArchivedProgram> selected = selectedPrograms();
    if (selectedRows == 1 && selected.empty()) {
        programText->setPlainText(
            inLanguage("The archive lacks the zone image of this version (its record was copied "
                       "without it).",
                       "В архиве нет образа зоны этой версии (запись скопирована без него)."));
    } else if (selected.size() == 1) {
        QStringList lines;
        for (const std::string& line : selected.front().lines) {
            lines.append(fromCp1251(line));
        }
        programText->setPlainText(lines.join(QLatin1Char('\n')));
    } else {
        programText->clear();
    }
    // Both counts matter: with two rows selected and one image missing, the readable program is
    // shown above, yet selected.size() is 1 and selectedRows 2, so all the buttons are off.
    const bool one = selected.size() == 1 && selectedRows == 1;
    compareText->setEnabled(one);
    compareCassette->setEnabled(one);
    openInEditor->setEnabled(one);
    compareVersions->setEnabled(selected.size() == 2 && selectedRows == 2);
}

// The two-argument arg fills both places in one pass, so a %1 or %2 inside a program's name stays
// as it is.
QString HistoryDialog::describe(const archive::ZoneVersion& version) const {
    return QStringLiteral("%1 %2").arg(localTime(version.origin.timeUtc), fromCp1251(version.name));
}

void HistoryDialog::compareSelectedVersions() {
    const std::vector<ArchivedProgram> selected = selectedPrograms();
    // The images were read again for this click, so there may be fewer than when the button was
    // enabled.
    if (selected.size() != 2) {
        return;
    }
    // The older version on the left, as a change reads from before to after.
    const ArchivedProgram& newer = selected[0];
    // Rows are newest first and selectedPrograms keeps their order: versions of 12:00 and 09:00
    // arrive as 0 and 1, so index 1 is the older.
    const ArchivedProgram& older = selected[1];
    const ProgramDiffCaptions captions{
        inLanguage("Zone %1: two versions", "Зона %1: две версии")
            .arg(zoneLabel(older.version.zone)),
        describe(older.version),
        describe(newer.version),
        inLanguage("Unified diff", "Единый список отличий"),
    };
    auto* view = new ProgramDiffView(captions, older.lines, newer.lines, this);
    view->show();
}

}  // namespace zmu
