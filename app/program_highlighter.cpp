// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_highlighter.h"

#include <QFont>
#include <QSignalBlocker>
#include <QTextDocument>
#include <optional>

#include "app/command_text.h"
#include "codec/error_line.h"
#include "session/report_lines.h"

namespace zmu {
namespace {

// Block states: whether the line lies inside the zone numbers of a whole-cassette command.
constexpr int kProgramState = 0;
constexpr int kCassetteReportState = 1;

QTextCharFormat coloured(QColor colour, bool italic = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    if (italic) {
        format.setFontItalic(true);
    }
    return format;
}

std::array<QTextCharFormat, kTextKindCount> makeFormats() {
    std::array<QTextCharFormat, kTextKindCount> formats;
    const auto set = [&formats](TextKind kind, QTextCharFormat format) {
        formats[static_cast<std::size_t>(kind)] = std::move(format);
    };
    set(TextKind::FrameNumber, coloured(QColor(0x8A, 0x4B, 0x08)));
    set(TextKind::Address, coloured(QColor(0x0B, 0x3D, 0x91)));
    set(TextKind::Flag, coloured(QColor(0xA3, 0x1A, 0x6E)));
    set(TextKind::Continuation, coloured(QColor(0x6A, 0x1B, 0x9A)));
    set(TextKind::Number, coloured(QColor(0x00, 0x6B, 0x5A)));
    set(TextKind::Comment, coloured(QColor(0x5F, 0x63, 0x68), true));
    set(TextKind::HeaderOrEnd, coloured(QColor(0x4A, 0x14, 0x8C)));
    set(TextKind::ReportFailure, coloured(QColor(0xB0, 0x00, 0x20), true));
    set(TextKind::ReportSuccess, coloured(QColor(0x1B, 0x5E, 0x20), true));
    set(TextKind::ReportProgress, coloured(QColor(0x45, 0x5A, 0x64), true));
    return formats;
}

// The lines the commands append, as the text area shows them.
struct ReportTexts {
    QString okLine = fromCp1251(std::string(kOkLine));
    QString saveNotPossible = fromCp1251(std::string(kSaveNotPossibleLine));
    QString loadFailed = fromCp1251(std::string(kLoadFailedLine));
    QString saveCassette = fromCp1251(std::string(kSaveCassetteLine));
    QString restoreCassette = fromCp1251(std::string(kRestoreCassetteLine));
    QString formatCassette = fromCp1251(std::string(kFormatCassetteLine));
    QString catalogDone = fromCp1251(std::string(kCatalogDoneLine));
};

const ReportTexts& reportTexts() {
    static const ReportTexts texts;
    return texts;
}

bool isAddressLetter(char16_t c) {
    switch (c) {
        case u'X':
        case u'Z':
        case u'U':
        case u'W':
        case u'G':
        case u'M':
        case u'S':
        case u'T':
        case u'P':
        case u'F':
        case u'x':
        case u'z':
        case u'u':
        case u'w':
        case u'g':
        case u'm':
        case u's':
        case u't':
        case u'p':
        case u'f':
            return true;
        default:
            return false;
    }
}

// The kind of one character of a frame token; none for what the parser rejects.
std::optional<TextKind> frameCharacterKind(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return TextKind::Number;
    }
    if (isAddressLetter(c)) {
        return TextKind::Address;
    }
    switch (c) {
        case u'-':
            return TextKind::Number;
        case u'>':
        case u'<':
        case u'#':
        case u'"':
            return TextKind::Flag;
        case u'*':
            return TextKind::Continuation;
        default:
            return std::nullopt;
    }
}

bool isBlank(QChar c) {
    return c.unicode() <= 32;  // what the parser trims
}

bool allDigits(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

}  // namespace

const QTextCharFormat& textKindFormat(TextKind kind) {
    static const std::array<QTextCharFormat, kTextKindCount> formats = makeFormats();
    return formats[static_cast<std::size_t>(kind)];
}

ProgramHighlighter::ProgramHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    // Colours now instead of on the toolkit's deferred pass, which would come after the text is in
    // and report the new colours as a change of the text.
    recolourQuietly();
}

void ProgramHighlighter::setHelpShown(bool shown) {
    if (helpShown_ == shown) {
        return;
    }
    helpShown_ = shown;
    recolourQuietly();
}

void ProgramHighlighter::recolourQuietly() {
    // New colours are no edit: the document's change signals, which the window takes for the
    // operator's edits, stay quiet. The layout is told directly and repaints.
    const QSignalBlocker quiet(document());
    rehighlight();
}

void ProgramHighlighter::highlightBlock(const QString& text) {
    setCurrentBlockState(kProgramState);
    if (helpShown_) {
        return;
    }
    if (!highlightWholeLine(text)) {
        highlightProgramLine(text);
    }
}

bool ProgramHighlighter::highlightWholeLine(const QString& text) {
    const ReportTexts& reports = reportTexts();
    const QString line = text.trimmed();
    const bool inCassetteReport = previousBlockState() == kCassetteReportState;
    std::optional<TextKind> kind;
    if (line == reports.saveCassette || line == reports.restoreCassette ||
        line == reports.formatCassette || (inCassetteReport && allDigits(line))) {
        kind = TextKind::ReportProgress;
        setCurrentBlockState(kCassetteReportState);
    } else if (inCassetteReport && line == reports.catalogDone) {
        kind = TextKind::ReportSuccess;
    } else if (text.contains(u'%') || text.contains(u'^')) {
        // The parser skips these lines whole.
        if (isErrorLine(toCp1251(line)) || line == reports.saveNotPossible ||
            line == reports.loadFailed) {
            kind = TextKind::ReportFailure;
        } else if (line == reports.okLine) {
            kind = TextKind::ReportSuccess;
        } else if (line.startsWith(u'%') || line.startsWith(u'^')) {
            kind = TextKind::HeaderOrEnd;
        } else {
            kind = TextKind::Comment;  // a sign inside a comment drops the whole line
        }
    }
    if (!kind) {
        return false;
    }
    setFormat(0, static_cast<int>(text.size()), textKindFormat(*kind));
    return true;
}

void ProgramHighlighter::highlightProgramLine(const QString& text) {
    const int size = static_cast<int>(text.size());
    int runStart = 0;
    std::optional<TextKind> runKind;
    const auto flush = [&](int end) {
        if (runKind && end > runStart) {
            setFormat(runStart, end - runStart, textKindFormat(*runKind));
        }
    };
    const auto mark = [&](int at, std::optional<TextKind> kind) {
        if (kind != runKind) {
            flush(at);
            runStart = at;
            runKind = kind;
        }
    };

    int i = 0;
    while (i < size && isBlank(text[i])) {
        ++i;
    }
    // A first token that starts with N is the frame number, whatever follows the letter.
    if (i < size && (text[i] == u'N' || text[i] == u'n')) {
        mark(i, TextKind::FrameNumber);
        while (i < size && text[i] != u' ' && text[i] != u'(') {
            ++i;
        }
    }
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'(') {
            mark(i, TextKind::Comment);
            i = size;
            break;
        }
        mark(i, frameCharacterKind(c));
    }
    flush(size);
}

}  // namespace zmu
