// SPDX-License-Identifier: GPL-3.0-or-later
// Telling apart why a character was rejected, where it is a likely slip of the operator's: a
// Cyrillic letter that looks like a Latin one, a tab, a dash for a minus, a decimal point, a sign
// taken for a flag, UTF-8 text.
#pragma once

#include <string>
#include <vector>

#include "codec/program_diagnostics.h"

namespace zmu {

// Gives each CharacterNotAllowed error of the parser its likely slip as reason, subject and hint,
// and widens its mark to the whole character in UTF-8 text. A byte-order mark at the start of a
// line that is parsed becomes one ByteOrderMark error in place of what it made the parser reject.
void explainRejections(const std::vector<std::string>& lines, bool utf8Text,
                       std::vector<ProgramDiagnostic>& diagnostics);

}  // namespace zmu
