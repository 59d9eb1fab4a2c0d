// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_diff_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/command_text.h"
#include "app/window_style.h"
#include "codec/line_diff.h"

namespace zmu {

namespace {

const QColor kRemovedColour(255, 220, 220);
const QColor kAddedColour(215, 245, 215);

// NoWrap keeps a text line on one visual row, which the side-by-side view needs: a wrapped line on
// one side would push the rows below it out of step with the other side.
QPlainTextEdit* readOnlyText(const QString& name, QWidget* parent) {
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(name);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(fixedPitchFont());
    return text;
}

// Marks whole rows of the text with a background, leaving its own selection alone.
void addRowMarks(QList<QTextEdit::ExtraSelection>& marks, QPlainTextEdit* text,
                 const std::vector<int>& rows, const QColor& colour) {
    // Rows are block numbers from 0, so the text must be set before its rows are marked. Marks are
    // appended, which lets a caller gather two colours in one list.
    for (const int row : rows) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(text->document()->findBlockByNumber(row));
        selection.format.setBackground(colour);
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks.append(selection);
    }
}

// For a text with one colour. setExtraSelections replaces the previous list, so a second call on
// the same text would drop the first call's marks.
void highlightRows(QPlainTextEdit* text, const std::vector<int>& rows, const QColor& colour) {
    QList<QTextEdit::ExtraSelection> marks;
    addRowMarks(marks, text, rows, colour);
    text->setExtraSelections(marks);
}

// One list entry becomes one text block, so an index in the list is also the row number that the
// marks use.
QString joined(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

ProgramDiffView::ProgramDiffView(const ProgramDiffCaptions& captions,
                                 const std::vector<std::string>& first,
                                 const std::vector<std::string>& second, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("programDiff"));
    setWindowTitle(captions.title);
    // The dialog deletes itself when closed, so it has to be created with new, and a pointer kept
    // to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);

    // Side by side: a run of removed lines stands beside the run of added lines that replaced
    // it, the shorter side padded with empty rows so that the rows stay aligned.
    QStringList left;
    QStringList right;
    // The script holds line numbers, not text: firstLine indexes first and secondLine indexes
    // second, so each entry is looked up on the side its kind belongs to.
    const std::vector<DiffLine> script = diffLines(first, second);
    std::size_t k = 0;
    while (k < script.size()) {
        if (script[k].kind == DiffLine::Kind::Same) {
            left.append(fromCp1251(first[static_cast<std::size_t>(script[k].firstLine)]));
            right.append(fromCp1251(second[static_cast<std::size_t>(script[k].secondLine)]));
            ++k;
            continue;
        }
        QStringList removed;
        QStringList added;
        // Takes the whole run up to the next unchanged line, in whatever order its removed and
        // added lines come, so that both sides of the change are known before it is laid out.
        for (; k < script.size() && script[k].kind != DiffLine::Kind::Same; ++k) {
            if (script[k].kind == DiffLine::Kind::Removed) {
                removed.append(fromCp1251(first[static_cast<std::size_t>(script[k].firstLine)]));
            } else {
                added.append(fromCp1251(second[static_cast<std::size_t>(script[k].secondLine)]));
            }
        }
        // Three removed lines against one added line give three rows: the right side gets the
        // added line and then two empty rows.
        const auto rows = std::max(removed.size(), added.size());
        for (qsizetype row = 0; row < rows; ++row) {
            // left and right have equal length here, so the size before appending is the number of
            // the new row on both sides.
            highlightedRows_.push_back(static_cast<int>(left.size()));
            left.append(row < removed.size() ? removed[row] : QString());
            right.append(row < added.size() ? added[row] : QString());
        }
    }

    firstText = readOnlyText(QStringLiteral("diffFirst"), this);
    secondText = readOnlyText(QStringLiteral("diffSecond"), this);
    firstText->setPlainText(joined(left));
    secondText->setPlainText(joined(right));
    highlightRows(firstText, highlightedRows_, kRemovedColour);
    highlightRows(secondText, highlightedRows_, kAddedColour);
    // The two sides scroll together.
    connect(firstText->verticalScrollBar(), &QScrollBar::valueChanged,
            secondText->verticalScrollBar(), &QScrollBar::setValue);
    // The two connections do not call each other forever: setting a scroll bar to the value it
    // already has emits no valueChanged.
    connect(secondText->verticalScrollBar(), &QScrollBar::valueChanged,
            firstText->verticalScrollBar(), &QScrollBar::setValue);

    unifiedText = readOnlyText(QStringLiteral("diffUnified"), this);
    QStringList unified;
    std::vector<int> removedRows;
    std::vector<int> addedRows;
    for (const std::string& line : unifiedDiff(first, second, "1", "2")) {
        const int row = static_cast<int>(unified.size());
        // Rows 0 and 1 are the "---" and "+++" header, which would otherwise be coloured as a
        // removed and an added line.
        if (row >= 2 && line.starts_with('-')) {
            removedRows.push_back(row);
        } else if (row >= 2 && line.starts_with('+')) {
            addedRows.push_back(row);
        }
        unified.append(fromCp1251(line));
    }
    // The header names the two sides as the view does.
    if (unified.size() >= 2) {
        unified[0] = QStringLiteral("--- ") + captions.firstName;
        unified[1] = QStringLiteral("+++ ") + captions.secondName;
    }
    unifiedText->setPlainText(joined(unified));
    // Both colours go into one list because the text takes a single list of selections.
    QList<QTextEdit::ExtraSelection> marks;
    addRowMarks(marks, unifiedText, removedRows, kRemovedColour);
    addRowMarks(marks, unifiedText, addedRows, kAddedColour);
    unifiedText->setExtraSelections(marks);

    auto* sideBySide = new QWidget(this);
    auto* columns = new QHBoxLayout(sideBySide);
    columns->setContentsMargins(0, 0, 0, 0);
    for (const auto& [name, text] :
         {std::pair{captions.firstName, firstText}, std::pair{captions.secondName, secondText}}) {
        auto* column = new QVBoxLayout();
        column->addWidget(new QLabel(name, sideBySide));
        column->addWidget(text);
        // Joining the column to the layout of sideBySide also makes that widget the parent of the
        // text, so the text is shown and hidden with its page.
        columns->addLayout(column);
    }
    views_ = new QStackedWidget(this);
    views_->addWidget(sideBySide);
    views_->addWidget(unifiedText);

    unifiedView = new QCheckBox(captions.unified, this);
    unifiedView->setObjectName(QStringLiteral("diffUnifiedView"));
    // The indexes follow the order of the addWidget calls above: 0 is side by side, 1 is unified.
    connect(unifiedView, &QCheckBox::toggled, this,
            [this](bool unifiedShown) { views_->setCurrentIndex(unifiedShown ? 1 : 0); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(views_, 1);
    layout->addWidget(unifiedView);
}

}  // namespace zmu
