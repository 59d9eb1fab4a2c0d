// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/command_test_support.h"

#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <QtTest/QTest>
#include <chrono>

#include "app/Uglob.h"
#include "tests/app/window_fixture.h"

#include "codec/cp1251.h"
#include "layout/memory_map.h"

namespace zmu::test {

namespace {

QPoint rowCentre(TForm1& window, int row) {
    QTableWidgetItem* label = window.TAB->item(row, 0);
    window.TAB->scrollToItem(label);
    return window.TAB->visualItemRect(label).center();
}

}  // namespace

void clickRow(TForm1& window, int row) {
    const bool edited = window.hasUnsavedEdits();
    QTest::mouseClick(window.TAB->viewport(), Qt::LeftButton, {}, rowCentre(window, row));
    if (edited) {
        // The click waits to see whether a double click follows before it asks about the edits.
        letTimePass(window, std::chrono::milliseconds(QApplication::doubleClickInterval()));
    }
    waitUntilIdle(window);
}

void doubleClickRow(TForm1& window, int row) {
    const QPoint centre = rowCentre(window, row);
    QTest::mouseClick(window.TAB->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(window.TAB->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(window.TAB->viewport(), Qt::LeftButton, {}, centre);
    waitUntilIdle(window);
}

std::optional<std::string> readFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll().toStdString();
}

void writeFileBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        qFatal("cannot write test file %s", qPrintable(path));
    }
}

}  // namespace zmu::test
