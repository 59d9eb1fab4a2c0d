// Conversions and fixed texts shared by the window's commands.
#include "app/command_text.h"

#include <QFile>
#include <QStringList>

#include "codec/cp1251.h"

namespace zmu {

QString textFileFilter() {
    return QStringLiteral("Файл НЦ31 (*.TXT)|*.TXT");
}

QString imageFileFilter() {
    return QStringLiteral("Образ ЗМУ (*.zmu)|*.zmu");
}

QString fromCp1251(const std::string& bytes) {
    return QString::fromStdString(cp1251::toUtf8(bytes));
}

std::string toCp1251(const QString& text) {
    return cp1251::fromUtf8(text.toStdString());
}

QString charactersOutsideCp1251(const QString& text) {
    if (toCp1251(text).find('\x1A') == std::string::npos) {
        return {};
    }
    QStringList missing;
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (codePoint != 0x1A && toCp1251(character) == "\x1A" && !missing.contains(character)) {
            missing.append(character);
        }
    }
    return missing.join(QLatin1Char(' '));
}

std::string localFilePath(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

}  // namespace zmu
