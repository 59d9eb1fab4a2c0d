// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_marks.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <string>
#include <utility>

#include "app/command_text.h"
#include "codec/cp1251.h"
#include "codec/error_line.h"
#include "codec/program_line.h"
#include "session/report_lines.h"

namespace zmu {
namespace {

// Where byte column `column` of a block's Windows-1251 line lies in the block's text: one byte
// stands for one character, and a character beyond the 16-bit range takes two places.
int textIndexOfByte(const QString& text, std::size_t column) {
    // Steps over one character for each byte. In a text of one emoji followed by "AB", column 1
    // gives index 2 and column 2 gives index 3. The walk stops at the text's end, so a column past
    // the line gives the text's size, and a high surrogate with nothing after it counts as one
    // place.
    int index = 0;
    for (std::size_t byte = 0; byte < column && index < text.size(); ++byte) {
        index += text[index].isHighSurrogate() && index + 1 < text.size() ? 2 : 1;
    }
    return index;
}

// Without surrogates byte columns and text indexes are equal, so tokenSpan needs the character
// walk only when this is true.
bool hasSurrogates(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// The span of a diagnostic's bytes in its block, as document positions.
std::pair<int, int> tokenSpan(const QTextBlock& block, const ProgramDiagnostic& diagnostic) {
    const QString text = block.text();
    // A diagnostic of length 0 is widened to one character, so that it has something to underline.
    const std::size_t length = std::max<std::size_t>(diagnostic.length, 1);
    int start = static_cast<int>(diagnostic.column);
    int end = static_cast<int>(diagnostic.column + length);
    if (hasSurrogates(text)) {
        start = textIndexOfByte(text, diagnostic.column);
        end = textIndexOfByte(text, diagnostic.column + length);
    }
    const int size = static_cast<int>(text.size());
    // start is clamped first because it is the lower bound for end, and std::clamp needs its
    // bounds in order. With a line of 5 characters, column 5 and length 1 give start 5 and end 6,
    // clamped to 5: an empty span at the line's end, never one that runs into the next block.
    start = std::clamp(start, 0, size);
    end = std::clamp(end, start, size);
    return {block.position() + start, block.position() + end};
}

// Marks and report lines are in the order of the text, and following changes keeps that order.
template <typename Item, typename Start>
std::size_t firstAtOrAfter(const std::vector<Item>& items, int position, Start start) {
    // A binary search, right only while the items are sorted by start. When no item starts at or
    // after position the result is items.size(), so callers test it before indexing.
    const auto at = std::partition_point(items.begin(), items.end(),
                                         [&](const Item& item) { return start(item) < position; });
    return static_cast<std::size_t>(at - items.begin());
}

int markStart(const TextMark& mark) {
    return mark.start;
}

}  // namespace

bool isErrorReportLine(const QString& blockText) {
    return isErrorLine(toCp1251(blockText.trimmed()));
}

// One pass fills lines and blocks in step, so a diagnostic's line number also indexes the block
// that it is about.
TextMarks checkDocument(QTextDocument* document) {
    std::vector<std::string> lines;
    std::vector<QTextBlock> blocks;
    lines.reserve(static_cast<std::size_t>(document->blockCount()));
    blocks.reserve(static_cast<std::size_t>(document->blockCount()));
    TextMarks result;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        lines.push_back(toCp1251(text));
        blocks.push_back(block);
        if (isErrorReportLine(text)) {
            result.reports.push_back(block.position());
        }
    }
    // The window's own report lines are shown as reports, not as faults of the program; a zone
    // write refuses a text that holds one.
    const std::vector<bool> report = commandReportLines(lines);
    for (ProgramDiagnostic& diagnostic : checkProgramText(lines)) {
        // The bound is tested first: it guards the indexing of both report and blocks, and drops a
        // diagnostic placed after the last line.
        if (diagnostic.line >= blocks.size() || report[diagnostic.line]) {
            continue;
        }
        const auto [start, end] = tokenSpan(blocks[diagnostic.line], diagnostic);
        result.marks.push_back({start, end, std::move(diagnostic)});
    }
    // The check orders by line and column already; the positions say the same.
    std::stable_sort(result.marks.begin(), result.marks.end(),
                     [](const TextMark& a, const TextMark& b) { return a.start < b.start; });
    return result;
}

// With position 10, 4 removed and 1 added, 20 becomes 17, 12 becomes 11 and 10 stays. A pure
// insertion at 10 moves a mark that starts there and stretches one that ends there. No position
// overtakes another, so the vectors stay sorted for firstAtOrAfter.
void followChange(TextMarks& marks, int position, int removed, int added) {
    const int delta = added - removed;
    if (delta == 0) {
        return;  // new colours, or characters typed over as many
    }
    const auto moved = [&](int at) {
        if (at >= position + removed) {
            return at + delta;
        }
        return at > position ? std::min(at, position + added) : at;
    };
    for (TextMark& mark : marks.marks) {
        mark.start = moved(mark.start);
        mark.end = moved(mark.end);
    }
    for (int& report : marks.reports) {
        report = moved(report);
    }
}

QList<QTextEdit::ExtraSelection> underlines(QTextDocument* document,
                                            const std::vector<TextMark>& marks, MarkRange range) {
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(static_cast<qsizetype>(range.end - range.first));
    for (std::size_t i = range.first; i < range.end; ++i) {
        const TextMark& mark = marks[i];
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document);
        selection.cursor.setPosition(mark.start);
        // KeepAnchor leaves the anchor at mark.start, which turns the two moves into a selection;
        // a plain move would select nothing.
        selection.cursor.setPosition(mark.end, QTextCursor::KeepAnchor);
        selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        selection.format.setUnderlineColor(mark.diagnostic.severity == DiagnosticSeverity::Error
                                               ? kErrorMarkColour
                                               : kWarningMarkColour);
        selections.append(selection);
    }
    return selections;
}

MarkRange marksInBlock(const std::vector<TextMark>& marks, const QTextBlock& block) {
    const int begin = block.position();
    // The length of a block counts its separator, so end is where the next block starts. A block
    // at 10 with 5 characters ends at 16: an empty mark at 15, after its last character, still
    // belongs to it.
    const int end = begin + block.length();
    return {firstAtOrAfter(marks, begin, markStart), firstAtOrAfter(marks, end, markStart)};
}

bool hasReportIn(const std::vector<int>& reports, const QTextBlock& block) {
    const std::size_t at =
        firstAtOrAfter(reports, block.position(), [](int start) { return start; });
    // The reports are in order, so if the first one at or after the block's start lies beyond the
    // block, no later one can be inside.
    return at < reports.size() && reports[at] < block.position() + block.length();
}

std::optional<DiagnosticSeverity> worstSeverity(const std::vector<TextMark>& marks,
                                                MarkRange range) {
    // Stays empty for an empty range. The first error settles the answer; any other severity
    // counts as a warning, and the search goes on.
    std::optional<DiagnosticSeverity> worst;
    for (std::size_t i = range.first; i < range.end; ++i) {
        if (marks[i].diagnostic.severity == DiagnosticSeverity::Error) {
            return DiagnosticSeverity::Error;
        }
        worst = DiagnosticSeverity::Warning;
    }
    return worst;
}

std::optional<QTextBlock> reportedLine(const QTextBlock& reportBlock) {
    const std::string report = toCp1251(reportBlock.text().trimmed());
    if (!isErrorLine(report)) {
        return std::nullopt;
    }
    // Only reached for an error line, since substr throws when the text is shorter than the
    // prefix.
    const std::string wanted = report.substr(kErrorLinePrefix.size());
    for (QTextBlock block = reportBlock.document()->begin(); block.isValid();
         block = block.next()) {
        const std::string line = toCp1251(block.text());
        if (program_line::isSkipped(line)) {
            continue;
        }
        // Only the program's line is upper-cased; the report's text is compared as it stands. A
        // report whose wording was edited to lower case therefore finds no line.
        if (cp1251::toUpper(program_line::trim(line)) == wanted) {
            return block;
        }
    }
    return std::nullopt;
}

}  // namespace zmu
