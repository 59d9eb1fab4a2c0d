// SPDX-License-Identifier: GPL-3.0-or-later
// Colours of NC-31 program text in the text area: frame numbers, address letters, flags, the
// continuation mark, numbers, comments, the header and end lines, and the lines commands append.
#pragma once

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>

class QTextDocument;

namespace zmu {

// What a stretch of the text area is, as far as its colour goes.
enum class TextKind {
    FrameNumber,     // "N15"
    Address,         // X Z U W G M S T P F
    Flag,            // > < # "
    Continuation,    // *
    Number,          // digits and the minus sign
    Comment,         // from "(" to the end of the line, and lines the parser skips for a sign
    HeaderOrEnd,     // "%12357" and "^"
    ReportFailure,   // "%???? ...", "%SAVE is not possible!!!", the load's failure line
    ReportSuccess,   // "% О. К.", "Katalog - OK"
    ReportProgress,  // the whole-cassette commands' first line and zone numbers
};
inline constexpr int kTextKindCount = 10;

// The format of each kind; every colour keeps to a contrast of 4.5:1 on the cream background.
const QTextCharFormat& textKindFormat(TextKind kind);

class ProgramHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT

  public:
    explicit ProgramHighlighter(QTextDocument* document);

    // While the help text is shown it stays uncoloured: it is prose about programs, not one.
    void setHelpShown(bool shown);
    bool helpShown() const { return helpShown_; }

  protected:
    void highlightBlock(const QString& text) override;

  private:
    // Returns true when the line is one a command appended, or a header, end or skipped line.
    bool highlightWholeLine(const QString& text);
    void highlightProgramLine(const QString& text);
    void recolourQuietly();

    bool helpShown_ = false;
};

}  // namespace zmu
