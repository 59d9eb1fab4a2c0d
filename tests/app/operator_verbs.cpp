// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/operator_verbs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTableWidget>
#include <chrono>

#include "app/Uglob.h"
#include "tests/app/posted_input.h"
#include "tests/app/window_fixture.h"

namespace zmu::test {

namespace {

QTableWidgetItem* cell(const TForm1& window, int zone, int column) {
    return window.zoneList().table()->item(rowOfZone(zone), column);
}

}  // namespace

QString labelOf(const TForm1& window, int zone) {
    return cell(window, zone, 0)->text();
}

QString nameOf(const TForm1& window, int zone) {
    return window.zoneList().shownName(zone);
}

QString tooltipOf(const TForm1& window, int zone) {
    return cell(window, zone, 0)->toolTip();
}

bool markedOf(const TForm1& window, int zone) {
    return cell(window, zone, 0)->data(Qt::BackgroundRole).isValid();
}

void selectZone(TForm1& window, int zone) {
    QTableWidget* list = window.zoneList().table();
    list->scrollToItem(list->item(rowOfZone(zone), 0));
    const bool edited = window.hasUnsavedEdits();
    post(clickOnRow(list, rowOfZone(zone)));
    QCoreApplication::processEvents();
    if (edited) {
        // The click waits to see whether a double click follows before it asks about the edits.
        letTimePass(window, std::chrono::milliseconds(QApplication::doubleClickInterval()));
    }
    waitUntilIdle(window);
}

void press(TForm1& window, QPushButton* button) {
    post(clickOn(button));
    QCoreApplication::processEvents();
    waitUntilIdle(window);
}

void readZone(TForm1& window, int zone) {
    selectZone(window, zone);
    press(window, window.btnKrd);
}

std::vector<std::string> textLines(const TForm1& window) {
    return window.memoLines();
}

}  // namespace zmu::test
