// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers for the command tests: files read and written whole, and the cassette's bytes as
// the emulator holds them.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/adapter_emulator.h"
#include "tests/support/cassette_bytes.h"

namespace zmu::test {

std::optional<std::string> readFileBytes(const QString& path);
void writeFileBytes(const QString& path, const std::string& bytes);

}  // namespace zmu::test
