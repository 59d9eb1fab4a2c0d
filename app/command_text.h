// SPDX-License-Identifier: GPL-3.0-or-later
// What the commands share at the window's edge: Windows-1251 <-> Unicode, file names for the C
// library and the dialog filters.
#pragma once

#include <QString>

#include <string>
#include "app/dialogs.h"

namespace zmu {

// The file dialogs' two filters: program text files, and cassette image files.
QString textFileFilter();
QString imageFileFilter();

QString fromCp1251(const std::string& bytes);
// Characters that Windows-1251 lacks come out as 0x1A: check with charactersOutsideCp1251 first
// wherever that would store or write a wrong byte.
std::string toCp1251(const QString& text);
// The characters of text that Windows-1251 cannot hold, each once, separated by spaces; empty when
// the whole text converts.
QString charactersOutsideCp1251(const QString& text);

// A file name as the C library takes it (the platform's 8-bit file name encoding).
std::string localFilePath(const QString& fileName);

}  // namespace zmu
