// SPDX-License-Identifier: GPL-3.0-or-later
// Lines that parse, but surely not as the operator meant them: a letter or "N" parted from its
// number, a "%" in a comment that drops the line, a byte-order mark, a comment in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "codec/program_diagnostics.h"

namespace zmu {

// Appends the warnings of the lines. It only looks: what the parser makes of the lines is its
// own business and stays as it is.
void addWarnings(const std::vector<std::string>& lines, bool utf8Text,
                 std::vector<ProgramDiagnostic>& diagnostics);

}  // namespace zmu
