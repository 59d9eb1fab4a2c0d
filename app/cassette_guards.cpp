// SPDX-License-Identifier: GPL-3.0-or-later
// What keeps the operator from losing a cassette's data by mistake in the window: the commands that
// change the cassette are disabled on a read-only image, and the demo says what it is and asks
// before its emulated cassette is lost with zones written in it.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "app/Uglob.h"

namespace zmu {

bool TForm1::imageReadOnly() const {
    return env_.image && !env_.image->readOnlyReason.isEmpty();
}

void TForm1::showWhatTheImageAllows() {
    if (!imageReadOnly()) {
        return;
    }
    const QString why =
        inWindowLanguage("The cassette image %1 is open read-only: %2.",
                         "Образ кассеты %1 открыт только для чтения: %2.")
            .arg(QDir::toNativeSeparators(env_.image->path), env_.image->readOnlyReason);
    for (QPushButton* button : std::array{btnKwr, btnALLwr, btnALLclea}) {
        button->setEnabled(false);
        button->setToolTip(Qt::convertFromPlainText(why));
    }
}

QString TForm1::demoTitleNote() const {
    return env_.demo ? inWindowLanguage(" \u2014 demo", " \u2014 демо") : QString();
}

void TForm1::showDemoLine() {
    if (demoLine != nullptr) {
        demoLine->setText(inWindowLanguage("Demo: emulated cassette, nothing is kept",
                                           "Демо: эмулированная кассета, ничего не сохраняется"));
    }
}

bool TForm1::mayLoseDemoCassette() {
    if (!env_.demo || !cassetteChanged_) {
        return true;
    }
    return env_.dialogs.askYesNo(
        this, applicationTitle(),
        inWindowLanguage("This is the demo: the cassette is emulated, and what was written to it "
                         "is lost when the window closes. Close anyway?",
                         "Это демо: кассета эмулирована, и всё записанное на неё пропадёт при "
                         "закрытии окна. Всё равно закрыть?"));
}

}  // namespace zmu
