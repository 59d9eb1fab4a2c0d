// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_area.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

#include "app/command_text.h"
#include "codec/text_lines.h"

namespace zmu {

namespace {

// Counts the program's own changes to the text area while it lives.
class ProgramTextChange {
  public:
    explicit ProgramTextChange(int& depth) : depth_(depth) { ++depth_; }
    ~ProgramTextChange() { --depth_; }
    ProgramTextChange(const ProgramTextChange&) = delete;
    ProgramTextChange& operator=(const ProgramTextChange&) = delete;

  private:
    int& depth_;
};

}  // namespace

TextArea::TextArea(QPlainTextEdit& edit, std::function<void(bool unsaved)> changed)
    : edit_(edit), changed_(std::move(changed)) {
    QObject::connect(&edit_, &QPlainTextEdit::textChanged, &edit_, [this] {
        if (changesByProgram_ == 0) {
            setUnsavedEdits(true);
        }
    });
}

std::vector<std::string> TextArea::lines() const {
    std::vector<std::string> lines;
    const QTextDocument* document = edit_.document();
    lines.reserve(static_cast<std::size_t>(document->blockCount()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        lines.push_back(toCp1251(block.text()));
    }
    // A final line end does not start another line.
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

std::string TextArea::text() const {
    return joinTextLines(lines());
}

void TextArea::setText(const std::string& cp1251Text) {
    const ProgramTextChange byProgram(changesByProgram_);
    setUnsavedEdits(false);
    QString text = fromCp1251(cp1251Text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    edit_.setPlainText(text);
}

void TextArea::appendLines(const std::vector<std::string>& cp1251Lines) {
    if (cp1251Lines.empty()) {
        return;
    }
    const ProgramTextChange byProgram(changesByProgram_);
    QString added;
    // Text that does not end with a line end gets one first, so each line starts a line.
    if (!edit_.document()->lastBlock().text().isEmpty()) {
        added += QLatin1Char('\n');
    }
    for (const std::string& line : cp1251Lines) {
        added += fromCp1251(line);
        added += QLatin1Char('\n');
    }
    QTextCursor cursor(edit_.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(added);  // once: line by line is many times slower on long zones
    edit_.setTextCursor(cursor);
    edit_.ensureCursorVisible();
    QScrollBar* bar = edit_.verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TextArea::clear() {
    const ProgramTextChange byProgram(changesByProgram_);
    setUnsavedEdits(false);
    edit_.clear();
}

void TextArea::setUnsavedEdits(bool unsaved) {
    if (unsavedEdits_ != unsaved) {
        unsavedEdits_ = unsaved;
        if (changed_) {
            changed_(unsaved);
        }
    }
}

}  // namespace zmu
