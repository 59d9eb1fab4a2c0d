// SPDX-License-Identifier: GPL-3.0-or-later
// What the text area's marks say about an error or a warning, in the window's two languages.
#pragma once

#include <QString>
#include <vector>

#include "codec/program_diagnostics.h"

namespace zmu {

enum class TextLanguage { English, Russian };

// One sentence: the reason, with the subject and the hint shown as the text area shows them.
QString diagnosticText(const ProgramDiagnostic& diagnostic, TextLanguage language);
// The reason with "Error: " or "Warning: " (or its Russian) in front.
QString labelledDiagnosticText(const ProgramDiagnostic& diagnostic, TextLanguage language);

// A short name of the reason, for a count of warnings: "words run together".
QString reasonName(DiagnosticReason reason, TextLanguage language);
// The question a write asks before it writes text that has warnings: how many, of what kind.
QString warningsQuestion(const std::vector<WarningCount>& counts, TextLanguage language);

// Windows-1251 bytes as a reader can see them: control characters and the non-breaking space by
// name, everything else as it is.
QString visibleSubject(const std::string& cp1251, TextLanguage language);

// The margin mark of an appended error line, which leads to the line it reports.
QString reportMarkText(TextLanguage language);
// What the find bar says when the text does not occur.
QString notFoundText(TextLanguage language);

}  // namespace zmu
