// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/name_prompt.h"

#include "layout/memory_map.h"
#include "storage/zone_name.h"

namespace zmu {

// The size compared is what catalogBytesOfName counts, not the number of characters in the
// QString. A name that takes exactly kCatalogNameBytes gets the plain count; one byte more also
// adds what the cassette keeps.
QString catalogBytesNote(const QString& typed, TextLanguage language) {
    const auto used = static_cast<qulonglong>(catalogBytesOfName(typed.toStdString()));
    const bool russian = language == TextLanguage::Russian;
    QString note = russian ? QStringLiteral("%1 из %2 байт") : QStringLiteral("%1 of %2 bytes");
    note = note.arg(used).arg(kCatalogNameBytes);
    if (used > static_cast<qulonglong>(kCatalogNameBytes)) {
        note += (russian ? QStringLiteral(": кассета сохранит первые %1")
                         : QStringLiteral(": the cassette keeps the first %1"))
                    .arg(kCatalogNameBytes);
    }
    return note;
}

}  // namespace zmu
