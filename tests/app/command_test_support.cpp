// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/command_test_support.h"

#include <QFile>

namespace zmu::test {

// Nullopt means the file could not be opened; an empty file gives an empty string instead.
std::optional<std::string> readFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll().toStdString();
}

void writeFileBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    // Without the Text flag newlines stay untranslated; a short write counts as failure too, and
    // qFatal ends the whole test program.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        qFatal("cannot write test file %s", qPrintable(path));
    }
}

}  // namespace zmu::test
