// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/zone_list_view.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPalette>
#include <QTableWidget>
#include <QTextDocument>

#include "app/command_text.h"
#include "app/window_style.h"
#include "layout/memory_map.h"

namespace zmu {

namespace {

// Shows the zones in a two-column table whose rows lie one below the zone index, because a hidden
// row 0 holds copies of the headings. The constructor creates an item for every cell, and the
// other methods only change those items, without testing for a missing one. Names come from the
// catalog as Windows-1251 bytes and are converted on the way in. Cell texts and tooltips are set
// separately, by showNames and showZoneStates, so new names need both calls to keep them in step.
constexpr int kZoneRows = kZoneCount + 1;  // the heading row, then one row a zone
constexpr int kRowHeight = 18;

}  // namespace

void setCream(QWidget* widget) {
    // This is a copy of the widget's palette: the other colours are kept, and nothing changes
    // until setPalette.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, kCream);
    // The selection stays visible when the control loses the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    widget->setPalette(palette);
}

// The parent owns the table through Qt; table_ is a plain pointer and must not be used once the
// table is gone.
ZoneListView::ZoneListView(QWidget* parent) {
    table_ = new QTableWidget(kZoneRows, 2, parent);
    QTableWidget* TAB = table_;
    TAB->setObjectName(QStringLiteral("TAB"));
    TAB->setFont(tahomaBold(13));
    setCream(TAB);
    TAB->setSelectionBehavior(QAbstractItemView::SelectRows);
    TAB->setSelectionMode(QAbstractItemView::SingleSelection);
    TAB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves the focus on to the next control instead of from cell to cell.
    TAB->setTabKeyNavigation(false);
    TAB->setWordWrap(false);
    TAB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always present, the width left for the columns does not depend on the number of
    // rows.
    TAB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TAB->verticalHeader()->hide();
    TAB->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TAB->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* heading = TAB->horizontalHeader();
    heading->setSectionResizeMode(QHeaderView::Fixed);
    heading->setSectionsClickable(false);
    heading->setHighlightSections(false);
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setFixedHeight(kRowHeight + 1);
    heading->setFont(tahomaBold(12));  // "ЗАПИСЬ" fits the 55 px column whole
    // A QTableWidget starts without items, and item() returns null for such a cell. Filling them
    // all here lets the later setText and setData calls go ahead unchecked. The table takes
    // ownership of each item.
    for (int row = 0; row < kZoneRows; ++row) {
        for (int column = 0; column < 2; ++column) {
            auto* item = new QTableWidgetItem();
            item->setFlags(row == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            TAB->setItem(row, column, item);
        }
    }
    for (int column = 0; column < 2; ++column) {
        TAB->setHorizontalHeaderItem(column, new QTableWidgetItem());
    }
    // Hidden, not removed, so that zone 0 stays at row 1.
    TAB->setRowHidden(0, true);
    // These widths hold only until showHeadings sets both columns.
    TAB->setColumnWidth(0, 108);
    TAB->setColumnWidth(1, 166);
    TAB->setToolTip(QString());
    for (int row = 1; row < kZoneRows; ++row) {
        // Labels do not depend on the language and are written only here.
        TAB->item(row, 0)->setText(QString::number(zoneLabel(zoneOfRow(row))));
    }
}

void ZoneListView::showHeadings(const CaptionSet& captions, int namesGain) {
    table_->setColumnWidth(0, kZoneColumnWidth);
    setHeading(0, QString::fromUtf8(captions.zoneHeading));
    widenNames(namesGain);
    setHeading(1, QString::fromUtf8(captions.programHeading));
}

// The gain is added to the fixed base width, not to the present one: calling this twice with 20
// gives the base plus 20, not plus 40.
void ZoneListView::widenNames(int namesGain) {
    table_->setColumnWidth(1, kProgramColumnWidth + namesGain);
}

// Keeps the hidden row 0 cell and the visible header on the same text.
void ZoneListView::setHeading(int column, const QString& text) {
    table_->item(0, column)->setText(text);
    table_->horizontalHeaderItem(column)->setText(text);
}

void ZoneListView::showNames(const ZoneNames& names) {
    for (int zone = 0; zone < kZoneCount; ++zone) {
        showName(zone, fromCp1251(names[static_cast<std::size_t>(zone)]));
    }
}

// Expects a zone from 0 to kZoneCount - 1 and a name already converted. It changes the cell alone,
// not the tooltip.
void ZoneListView::showName(int zone, const QString& name) {
    table_->item(rowOfZone(zone), 1)->setText(name);
}

// Reads back what the list displays, which may be a name put there by showName and not yet in the
// catalog.
QString ZoneListView::shownName(int zone) const {
    return table_->item(rowOfZone(zone), 1)->text();
}

// Rewrites the marks of every row. Without states the colours go back to the list's own, and the
// tooltip is the name alone or nothing.
void ZoneListView::showZoneStates(const std::optional<ZoneStates>& states, const ZoneNames& names,
                                  const WindowLanguage& language) {
    for (int zone = 0; zone < kZoneCount; ++zone) {
        QString state;
        QVariant foreground;  // none: the list's own colours
        QVariant background;
        if (states) {
            switch (states->at(static_cast<std::size_t>(zone))) {
                case ZoneState::Empty:
                    state = language.text("empty", "пусто");
                    foreground = QBrush(kEmptyZoneText);
                    break;
                case ZoneState::Ok:
                    state = language.text("program", "программа");
                    break;
                case ZoneState::ChecksumMismatch:
                    state = language.text("checksum mismatch", "контрольная сумма не совпадает");
                    background = QBrush(kMismatchBackground);
                    break;
            }
        }
        // With a state, the tooltip has the label and name on one line and the state below. Name
        // and state are filled in by a single arg call, so a "%3" inside a name is not replaced by
        // the state.
        const QString name = fromCp1251(names[static_cast<std::size_t>(zone)]);
        // The whole name, also where the column cuts it, and the state once it is known; plain
        // text, never taken for markup.
        const QString tooltip =
            state.isEmpty()
                ? (name.isEmpty() ? QString() : Qt::convertFromPlainText(name))
                : Qt::convertFromPlainText(
                      QStringLiteral("%1  %2\n%3").arg(zoneLabel(zone)).arg(name, state));
        // Both cells of the row get the same marks. An empty QVariant clears a colour left by an
        // earlier state.
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = table_->item(rowOfZone(zone), column);
            item->setData(Qt::ForegroundRole, foreground);
            item->setData(Qt::BackgroundRole, background);
            item->setToolTip(tooltip);
        }
    }
}

void ZoneListView::showCurrentName(const std::string& cp1251Name) {
    table_->setToolTip(cp1251Name.empty() ? QString()
                                          : Qt::convertFromPlainText(fromCp1251(cp1251Name)));
}

// Gives -1 when no cell is current, which selectedZone() turns into -2; callers have to expect
// values that are no zone.
int ZoneListView::selectedRow() const {
    return table_->currentRow();
}

// Selects the whole row, although only column 0 is named, because the table selects by rows.
void ZoneListView::select(int zone) {
    table_->setCurrentCell(rowOfZone(zone), 0);
}

}  // namespace zmu
