// SPDX-License-Identifier: GPL-3.0-or-later
// The zone write asks before it writes text that parses, but surely not as the operator meant it.
#include <algorithm>

#include "app/Uglob.h"
#include "app/diagnostic_texts.h"
#include "codec/program_diagnostics.h"

namespace zmu {

bool TForm1::writeDespiteWarnings() {
    const std::vector<ProgramDiagnostic> diagnostics = checkProgramText(memoLines());
    const std::vector<WarningCount> counts = countWarnings(diagnostics);
    // Text with errors is refused by the write itself, which marks them: nothing to ask.
    const bool hasErrors = std::any_of(
        diagnostics.begin(), diagnostics.end(),
        [](const ProgramDiagnostic& d) { return d.severity == DiagnosticSeverity::Error; });
    if (counts.empty() || hasErrors) {
        return true;
    }
    const TextLanguage language = russianShown() ? TextLanguage::Russian : TextLanguage::English;
    return env_.dialogs.askYesNo(this, applicationTitle(), warningsQuestion(counts, language));
}

}  // namespace zmu
