// SPDX-License-Identifier: GPL-3.0-or-later
// The zone list (TAB): a heading, then one row a zone with its label and its program's name, each
// row marked by what the zone holds once that is known. What a click on it does is the window's.
#pragma once

#include <QString>
#include <optional>

#include "app/window_language.h"
#include "session/cassette_controller.h"
#include "storage/catalog.h"

class QTableWidget;
class QWidget;

namespace zmu {

// Row 0 of the zone list holds the heading; row r (1..80) stands for zone r - 1.
constexpr int rowOfZone(int zone) {
    return zone + 1;
}
constexpr int zoneOfRow(int row) {
    return row - 1;
}

// Gives a widget the cream background of the window's lists, whose selection stays visible when
// it loses the focus.
void setCream(QWidget* widget);

class ZoneListView {
  public:
    // TAB has 81 rows: rowOfZone(zone) holds the zone's label in column 0 and its name in
    // column 1; row 0 holds the two heading cells. Row 0 stays hidden in the list's body and its
    // cells are shown as the list's fixed heading (TAB's horizontal header items carry the same
    // texts).
    explicit ZoneListView(QWidget* parent);

    QTableWidget* table() const { return table_; }

    // The headings in the captions' language; namesGain widens the names column.
    void showHeadings(const CaptionSet& captions, int namesGain);
    void widenNames(int namesGain);

    void showNames(const ZoneNames& names);
    // A name shown before the catalog holds it.
    void showName(int zone, const QString& name);
    QString shownName(int zone) const;
    // Marks each zone's row by what it holds, when that is known, with the whole name in its
    // tooltip.
    void showZoneStates(const std::optional<ZoneStates>& states, const ZoneNames& names,
                        const WindowLanguage& language);
    // The list's own tooltip names the current zone's program.
    void showCurrentName(const std::string& cp1251Name);

    int selectedRow() const;
    int selectedZone() const { return zoneOfRow(selectedRow()); }
    void select(int zone);

  private:
    void setHeading(int column, const QString& text);

    QTableWidget* table_ = nullptr;
};

}  // namespace zmu
