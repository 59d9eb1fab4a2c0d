// SPDX-License-Identifier: GPL-3.0-or-later
// The errors and warnings of the text area's program text, tied to the text they are about: each
// mark holds the span of its token, moved along with edits until the next check.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextEdit>
#include <optional>
#include <vector>

#include "codec/program_diagnostics.h"

class QTextBlock;
class QTextDocument;

namespace zmu {

inline const QColor kErrorMarkColour{0xD0, 0x10, 0x10};
inline const QColor kWarningMarkColour{0xE0, 0x8A, 0x00};

struct TextMark {
    int start = 0;  // the marked characters, as document positions
    int end = 0;
    ProgramDiagnostic diagnostic;
};

struct TextMarks {
    std::vector<TextMark> marks;  // in the order of the text
    std::vector<int> reports;     // where the appended "%???? " lines start, in order
};

// Moves the marks along with a change of the document: those after it by its size, those inside
// what it removed to where it ends. Plain numbers rather than text cursors, which lay out the
// line of every position they are given.
void followChange(TextMarks& marks, int position, int removed, int added);

// Checks the document's lines as the parser reads them and marks what the check finds.
TextMarks checkDocument(QTextDocument* document);

// A run of marks, as indexes into the marks.
struct MarkRange {
    std::size_t first = 0;
    std::size_t end = 0;
    bool empty() const { return first == end; }
};

// The wavy underlines of a run of marks: red for errors, amber for warnings.
QList<QTextEdit::ExtraSelection> underlines(QTextDocument* document,
                                            const std::vector<TextMark>& marks, MarkRange range);

// The marks whose token starts in the block.
MarkRange marksInBlock(const std::vector<TextMark>& marks, const QTextBlock& block);
bool hasReportIn(const std::vector<int>& reports, const QTextBlock& block);
// The worst severity of a block's marks.
std::optional<DiagnosticSeverity> worstSeverity(const std::vector<TextMark>& marks,
                                                MarkRange range);

// The line an appended "%???? LINE" line reports: the first line of the text that the parser
// reads as LINE (trimmed and upper-cased). None when the block is no such line or LINE is gone.
std::optional<QTextBlock> reportedLine(const QTextBlock& reportBlock);
bool isErrorReportLine(const QString& blockText);

}  // namespace zmu
