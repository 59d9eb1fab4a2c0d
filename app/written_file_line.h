// SPDX-License-Identifier: GPL-3.0-or-later
// The line a command appends once a file it wrote is complete: where the text or image went.
#pragma once

#include <QString>

namespace zmu {

inline QString writtenToFileLine(const QString& fileName, bool russian) {
    return (russian ? QStringLiteral("% Записано в файл %1")
                    : QStringLiteral("% Written to file %1"))
        .arg(fileName);
}

}  // namespace zmu
