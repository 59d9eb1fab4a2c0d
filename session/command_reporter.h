// SPDX-License-Identifier: GPL-3.0-or-later
// What a command shows while it runs: the lines it puts into the text area and its progress. The
// session calls it from whatever thread runs the command; the window passes each call on to its
// own thread, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zmu {

class CommandReporter {
  public:
    virtual ~CommandReporter() = default;

    // The text area is emptied and shown empty at once.
    virtual void clearText() = 0;
    // Whole lines (Windows-1251, no line ends) go to the end of the text area.
    virtual void appendLines(std::vector<std::string> lines) = 0;
    // blocksDone of the command's blocksTotal have been moved.
    virtual void progress(int blocksDone, int blocksTotal) = 0;

    void appendLine(std::string_view line) { appendLines({std::string(line)}); }
    // A line about something beside the command's own result (the archive not updated): in the
    // text area with the others, on standard error in a terminal.
    virtual void appendWarning(std::string_view line) { appendLine(line); }
};

// Counts the blocks of a command that makes several transfers, so that progress covers the whole
// command rather than each transfer.
class CommandProgress {
  public:
    CommandProgress(CommandReporter& reporter, int blocksTotal)
        : reporter_(reporter), total_(blocksTotal) {
        reporter_.progress(0, total_);
    }

    // Progress for the next transfer, counted on from the blocks done before it.
    auto forTransfer() {
        const int base = done_;
        return [this, base](int blocksDone) {
            done_ = base + blocksDone;
            reporter_.progress(done_, total_);
        };
    }

  private:
    CommandReporter& reporter_;
    int total_;
    int done_ = 0;
};

}  // namespace zmu
