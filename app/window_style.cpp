// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_style.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace zmu {

namespace {

// Makes every TrueType font in folder available to the program.
void registerFontsIn(const QString& folder) {
    const QDir fonts(folder);
    for (const QString& file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    }
}

}  // namespace

void registerWindowFonts() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    const QStringList folders{QStringLiteral("/usr/share/wine/fonts"),
                              QStringLiteral("/usr/lib/wine/fonts")};
    // Wine's own bold Tahoma renders with hairline strokes at 13 px; the bold made from the
    // regular face has the weight the window was drawn with.
    const QStringList files{QStringLiteral("tahoma.ttf"), QStringLiteral("system.ttf")};
    for (const QString& folder : folders) {
        for (const QString& file : files) {
            const QString path = folder + QLatin1Char('/') + file;
            if (QFile::exists(path)) {
                QFontDatabase::addApplicationFont(path);
            }
        }
    }
    // The Windows build ships the bold face beside the program.
    registerFontsIn(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
}

namespace {

QFont boldFont(const QString& family, const QStringList& fallbacks, int pixelHeight) {
    QFont font(family);
    font.setFamilies(QStringList{family} + fallbacks);
    font.setPixelSize(pixelHeight);
    font.setBold(true);
    return font;
}

}  // namespace

QFont tahomaBold(int pixelHeight) {
    // Bold Tahoma at this size loses the breve of "й" and the dots of "ё" (Wine's bold face draws
    // hairlines, the bold made from its regular face drops the marks); DejaVu Sans Bold keeps
    // every Cyrillic mark. Tahoma stays the family for the system font of the panels.
    return boldFont(QStringLiteral("DejaVu Sans Condensed"),
                    {QStringLiteral("DejaVu Sans"), QStringLiteral("Verdana")}, pixelHeight);
}

QFont systemBold(int pixelHeight) {
    return boldFont(QStringLiteral("System"), {QStringLiteral("DejaVu Sans")}, pixelHeight);
}

QFont fixedPitchFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Consolas"),
                      QStringLiteral("Courier New")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

}  // namespace zmu
