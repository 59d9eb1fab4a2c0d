// SPDX-License-Identifier: GPL-3.0-or-later
// The zone write asks before it writes text that parses, but surely not as the operator meant it.
#include "app/Uglob.h"
#include "app/diagnostic_texts.h"

namespace zmu {

bool TForm1::writeDespiteWarnings(const std::vector<WarningCount>& warnings) {
    return env_.dialogs.askYesNo(this, applicationTitle(), warningsQuestion(warnings, langFlag()));
}

}  // namespace zmu
