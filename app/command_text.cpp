// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions and fixed texts shared by the window's commands.
#include "app/command_text.h"

#include <QFile>

#include "codec/cp1251.h"
#include "storage/zone_name.h"

namespace zmu {

QString textFileFilter() {
    return QStringLiteral("Файл НЦ31 (*.TXT)|*.TXT");
}

QString imageFileFilter() {
    return QStringLiteral("Образ ЗМУ (*.zmu)|*.zmu");
}

// Goes by way of UTF-8, because QString::fromStdString reads its bytes as UTF-8.
QString fromCp1251(const std::string& bytes) {
    return QString::fromStdString(cp1251::toUtf8(bytes));
}

std::string toCp1251(const QString& text) {
    return cp1251::fromUtf8(text.toStdString());
}

QString charactersOutsideCp1251(const QString& text) {
    return QString::fromStdString(charactersCp1251Lacks(text.toStdString()));
}

// encodeName follows the platform's file name encoding; toStdString on the QString itself would
// give UTF-8 on every platform, which the C library may not take for the same name.
std::string localFilePath(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

}  // namespace zmu
