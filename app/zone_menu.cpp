// SPDX-License-Identifier: GPL-3.0-or-later
// The zone list's right button: it opens the context menu and nothing else, so the text the
// operator is editing stays in the text area and can be written into the zone under the pointer.
#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>

#include "app/Uglob.h"
#include "layout/memory_map.h"

namespace zmu {

void TForm1::wireZoneMenu() {
    actWriteTextToZone = new QAction(this);
    actWriteTextToZone->setObjectName(QStringLiteral("actWriteTextToZone"));
    connect(actWriteTextToZone, &QAction::triggered, this, [this] {
        const int zone = actWriteTextToZone->data().toInt();
        runCommand([this, zone] { writeTextToZone(zone); });
    });
}

bool TForm1::opensMenuOnly(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<const QMouseEvent&>(event).button() == Qt::RightButton;
        default:
            return false;
    }
}

void TForm1::addZoneWrite(QMenu& menu, const QPoint& position) {
    const int row = TAB->rowAt(position.y());
    if (row < rowOfZone(0)) {
        return;  // below the last row: no zone under the pointer
    }
    const int zone = zoneOfRow(row);
    actWriteTextToZone->setData(zone);
    actWriteTextToZone->setText(
        inWindowLanguage("Write text to zone %1\u2026", "Записать текст в зону %1\u2026")
            .arg(zoneLabel(zone)));
    menu.addAction(actWriteTextToZone);
    menu.addSeparator();
}

void TForm1::writeTextToZone(int zone) {
    if (refuseReadOnlyImage() || !textCanBeStored()) {
        return;
    }
    // The zone chosen in the list stays the current one: only this write goes elsewhere.
    onWorker(
        [this, zone, program = memoLines()](CommandReporter& reporter) {
            return controller_.planZoneWrite(zone, program, reporter);
        },
        [this](const ZoneWritePlan& plan) { askAndCommitZoneWrite(plan); });
}

}  // namespace zmu
