// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers for the command tests: files in a temporary folder, the cassette's bytes as the
// emulator holds them, and the text area as lines.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/adapter_emulator.h"
#include "tests/support/cassette_bytes.h"

namespace zmu {
class TForm1;
}

namespace zmu::test {

// The operator's mouse on the zone list: a click, or a double click, on a row (1..80).
void clickRow(TForm1& window, int row);
void doubleClickRow(TForm1& window, int row);

std::optional<std::string> readFileBytes(const QString& path);
void writeFileBytes(const QString& path, const std::string& bytes);

}  // namespace zmu::test
