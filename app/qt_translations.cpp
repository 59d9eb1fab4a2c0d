// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zmu {

// Locates and loads Qt's Russian texts, the folder being chosen at compile time. The caller owns
// the returned translator and must keep it alive for as long as it is installed.
QString qtTranslationsFolder() {
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

std::unique_ptr<QTranslator> loadQtRussian() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ru"), qtTranslationsFolder())) {
        return nullptr;
    }
    return translator;
}

}  // namespace zmu
