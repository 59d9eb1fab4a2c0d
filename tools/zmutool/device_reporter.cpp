// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/device_reporter.h"

#include <iterator>

#include "codec/cp1251.h"

namespace zmu::tool {

namespace {

// Collects the session's lines for the command and draws its progress as one line that is
// rewritten in place. progress() stores the counts, barText() turns them into text, and drawn_
// remembers what is on the terminal so that endBar() knows whether a line is open. Other output on
// the same terminal has to call endBar() first, as appendWarning does.
constexpr int kBarWidth = 30;

// 65 gives "1:05". Minutes are not carried into hours: 3700 gives "61:40".
std::string minutesAndSeconds(long long seconds) {
    const long long s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

}  // namespace

DeviceReporter::DeviceReporter(std::ostream* bar, Clock clock)
    : bar_(bar), clock_(std::move(clock)) {}

DeviceReporter::DeviceReporter(std::ostream* bar, Io warnings)
    : bar_(bar), warnings_(warnings), clock_(std::chrono::steady_clock::now) {}

void DeviceReporter::appendWarning(std::string_view line) {
    // Without an Io the warning stays among the lines, still in Windows-1251; with one it is
    // converted to UTF-8 and printed at once.
    if (!warnings_) {
        appendLine(line);
        return;
    }
    endBar();
    reportWarning(*warnings_, "", cp1251::toUtf8(line));
}

DeviceReporter::~DeviceReporter() {
    endBar();
}

void DeviceReporter::appendLines(std::vector<std::string> lines) {
    lines_.insert(lines_.end(), std::make_move_iterator(lines.begin()),
                  std::make_move_iterator(lines.end()));
}

void DeviceReporter::progress(int blocksDone, int blocksTotal) {
    // Each step of a command (the catalog read before a save, then the save) starts at 0.
    if (blocksDone == 0 || blocksTotal != total_) {
        started_ = clock_();
    }
    done_ = blocksDone;
    total_ = blocksTotal;
    // The counts are stored before this return, so blocksDone() works without a bar too. A total
    // of 0 must not reach barText(), which divides by it.
    if (bar_ == nullptr || total_ <= 0) {
        return;
    }
    const std::string text = barText();
    if (text != drawn_) {
        // Drawn over the previous bar; a shorter text leaves nothing of the longer one behind.
        const std::size_t padding = drawn_.size() > text.size() ? drawn_.size() - text.size() : 0;
        *bar_ << '\r' << text << std::string(padding, ' ') << std::flush;
        drawn_ = text;
    }
}

std::string DeviceReporter::barText() const {
    // Rounded down, so the bar is full only at the end: 40 of 160 blocks fill 30 * 40 / 160 = 7
    // places.
    const int filled = static_cast<int>(static_cast<long long>(kBarWidth) * done_ / total_);
    std::string text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                       std::to_string(done_) + "/" + std::to_string(total_) + " blocks";
    if (done_ > 0 && done_ < total_) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - started_);
        // Assumes the rest goes at the average speed so far: 40 of 160 blocks in 20000 ms leave
        // 20000 * 120 / 40 / 1000 = 60 seconds, "1:00". The condition above keeps done_ from being
        // 0 here.
        const long long left = elapsed.count() * (total_ - done_) / done_ / 1000;
        text += ", " + minutesAndSeconds(left) + " left";
    }
    return text;
}

void DeviceReporter::endBar() {
    if (bar_ != nullptr && !drawn_.empty()) {
        *bar_ << '\n' << std::flush;
        drawn_.clear();
    }
}

}  // namespace zmu::tool
