// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (Yes and No, Cancel, the file dialog) in Russian, for the Russian window.
#pragma once

#include <QString>
#include <memory>

class QTranslator;

namespace zmu {

// Where Qt's translations are: Qt's own folder on Linux (Debian's qt6-translations-l10n), the
// "translations" folder beside the program on Windows, where the build ships qtbase_ru.qm.
QString qtTranslationsFolder();

// Qt's Russian texts, loaded but not installed; nullptr when they are not there (Qt's texts then
// simply stay English).
std::unique_ptr<QTranslator> loadQtRussian();

}  // namespace zmu
