// SPDX-License-Identifier: GPL-3.0-or-later
// The name box's note: how much of the catalog's room for a name the typed name takes.
#pragma once

#include <QString>

#include "app/diagnostic_texts.h"

namespace zmu {

// "12 of 30 bytes" / "12 из 30 байт", and what the catalog keeps when the name is longer.
QString catalogBytesNote(const QString& typed, TextLanguage language);

}  // namespace zmu
