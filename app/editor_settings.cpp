/*
 * Keeps one number in the user's native settings. A missing entry and one that is not an integer
 * both read as 0, so callers must take 0 as no size, not as a size.
 */
#include "app/editor_settings.h"

#include <QSettings>
#include <QString>

namespace zmu {
namespace {

const QString kTextPixelSizeKey = QStringLiteral("editor/textPixelSize");

QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zmu"),
                     QStringLiteral("zmu"));
}

}  // namespace

int lastTextPixelSize() {
    bool valid = false;
    const int size = settings().value(kTextPixelSizeKey).toInt(&valid);
    return valid ? size : 0;
}

void rememberTextPixelSize(int pixelSize) {
    settings().setValue(kTextPixelSizeKey, pixelSize);
}

}  // namespace zmu
