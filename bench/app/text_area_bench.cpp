// SPDX-License-Identifier: GPL-3.0-or-later
// What the program editor adds to the text area: loading 1 MiB of program text into the editor
// (colours, then the check and its marks) against a plain text area with the same font and
// wrapping, and the cost of one keystroke in such a text. Each iteration loads both, so that the
// ratio comes from one run.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <chrono>
#include <memory>
#include <type_traits>

#include "app/command_text.h"
#include "app/program_editor.h"
#include "app/window_style.h"
#include "codec/program_diagnostics.h"

namespace {

using namespace zmu;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int kMebibyte = 1 << 20;

// Sentence lines like a zone read's, numbered on; every line faulty when asked (a decimal point).
QString programText(bool faulty) {
    QString text;
    text.reserve(kMebibyte + 64);
    text += QStringLiteral("%1\n");
    for (int n = 0; text.size() < kMebibyte; n += 5) {
        text += QStringLiteral(" N%1   G77 X3100%2 Z-11000 F35 P100 (ПРОХОД)\n")
                    .arg(n)
                    .arg(faulty ? QStringLiteral(".5") : QString());
    }
    return text;
}

// Set up as the window sets up its text area.
template <typename Text>
std::unique_ptr<Text> textArea() {
    std::unique_ptr<Text> text;
    if constexpr (std::is_same_v<Text, ProgramEditor>) {
        static SystemAppClock clock;
        text = std::make_unique<Text>(clock);
    } else {
        text = std::make_unique<Text>();
    }
    text->setFont(tahomaBold(ProgramEditor::kStandardPixelSize));
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->resize(338, 611);
    text->show();
    return text;
}

void BM_LoadMebibyte_PlainVsEditor(benchmark::State& state) {
    const QString text = programText(state.range(0) != 0);
    double plainMs = 0;
    double colouredMs = 0;
    double checkMs = 0;
    std::size_t marks = 0;
    for (auto _ : state) {
        auto plain = textArea<QPlainTextEdit>();
        auto start = Clock::now();
        plain->setPlainText(text);
        plainMs += millisecondsSince(start);

        auto editor = textArea<ProgramEditor>();
        start = Clock::now();
        editor->setPlainText(text);
        const double coloured = millisecondsSince(start);
        start = Clock::now();
        editor->checkNow();
        const double check = millisecondsSince(start);
        colouredMs += coloured;
        checkMs += check;
        marks = editor->marks().marks.size();
        state.SetIterationTime((coloured + check) / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plainMs / n;
    state.counters["coloured_ms"] = colouredMs / n;
    state.counters["check_ms"] = checkMs / n;
    state.counters["ratio"] = (colouredMs + checkMs) / plainMs;
    state.counters["marks"] = static_cast<double>(marks);
}

// One typed character in the middle of 1 MiB: the colours of its line; the check waits.
void BM_KeystrokeInMebibyte(benchmark::State& state) {
    auto editor = textArea<ProgramEditor>();
    editor->setPlainText(programText(false));
    editor->checkNow();
    QTextCursor middle(editor->document());
    middle.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(middle);
    for (auto _ : state) {
        const auto start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QApplication::sendEvent(editor.get(), &press);
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(editor.get(), &erase);
        state.SetIterationTime(millisecondsSince(start) / 2000.0);
    }
    state.counters["check_pending"] = editor->checkPending() ? 1 : 0;
}

// The checker alone on the same lines, as the editor hands them over.
void BM_CheckerAloneOnMebibyte(benchmark::State& state) {
    std::vector<std::string> lines;
    for (const QString& line : programText(state.range(0) != 0).split(u'\n')) {
        lines.push_back(toCp1251(line));
    }
    std::size_t found = 0;
    for (auto _ : state) {
        found = checkProgramText(lines).size();
    }
    state.counters["diagnostics"] = static_cast<double>(found);
}

BENCHMARK(BM_CheckerAloneOnMebibyte)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("faulty")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMebibyte_PlainVsEditor)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("faulty")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeInMebibyte)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
