// The errors and warnings of the text area's program text, tied to the text they are about: each
// mark holds a cursor over its token, so it follows edits until the next check.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextCursor>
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
    QTextCursor token;  // selects the marked characters
    ProgramDiagnostic diagnostic;
};

struct TextMarks {
    std::vector<TextMark> marks;       // in the order of the text
    std::vector<QTextCursor> reports;  // the appended "%???? " lines, in the order of the text
};

// Checks the document's lines as the parser reads them and marks what the check finds.
TextMarks checkDocument(QTextDocument* document);

// The wavy underlines of the marks: red for errors, amber for warnings.
QList<QTextEdit::ExtraSelection> underlines(const std::vector<TextMark>& marks);

// The marks whose token starts in the block, as a range of indexes into marks.
struct MarkRange {
    std::size_t first = 0;
    std::size_t end = 0;
    bool empty() const { return first == end; }
};
MarkRange marksInBlock(const std::vector<TextMark>& marks, const QTextBlock& block);
bool hasReportIn(const std::vector<QTextCursor>& reports, const QTextBlock& block);
// The worst severity of a block's marks.
std::optional<DiagnosticSeverity> worstSeverity(const std::vector<TextMark>& marks,
                                                MarkRange range);

// The line an appended "%???? LINE" line reports: the first line of the text that the parser
// reads as LINE (trimmed and upper-cased). None when the block is no such line or LINE is gone.
std::optional<QTextBlock> reportedLine(const QTextBlock& reportBlock);
bool isErrorReportLine(const QString& blockText);

}  // namespace zmu
