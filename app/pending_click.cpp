// SPDX-License-Identifier: GPL-3.0-or-later
// A click on the zone list that would clear unsaved edits. Its question must not open on the press:
// the box would take the second click of a double click, and the read the operator asked for would
// be lost. So the press is held for the double-click interval; a double click in that time asks
// once and reads, and otherwise the question comes when the interval has passed.
#include <QApplication>
#include <QTableWidget>
#include <chrono>

#include "app/Uglob.h"

namespace zmu {

void TForm1::holdClickOnEditedText(int row, int column) {
    const unsigned ticket = ++clickTickets_;
    pendingClick_ = PendingClick{row, column, ticket};
    env_.clock.after(std::chrono::milliseconds(QApplication::doubleClickInterval()), this,
                     [this, ticket] {
                         if (pendingClick_ && pendingClick_->ticket == ticket) {
                             resolvePendingClick(false);
                         }
                     });
}

void TForm1::resolvePendingClick(bool doubleClicked) {
    const PendingClick click = *pendingClick_;
    pendingClick_.reset();
    if (busy() || !mayDiscardEdits()) {
        return;
    }
    clearMemo();
    if (click.row == selectedRow()) {
        runCommand([this] { TABClick(); });
    } else {
        bool canSelect = true;
        runCommand([&] { TABSelectCell(click.column, click.row, canSelect); });
        if (canSelect) {
            TAB->setCurrentCell(click.row, click.column);  // clicks the row as it moves
        }
    }
    if (doubleClicked) {
        runCommand([this] { TABDblClick(); });
    }
}

}  // namespace zmu
