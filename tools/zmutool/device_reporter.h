// SPDX-License-Identifier: GPL-3.0-or-later
// What a device command shows while it runs: the session's lines are kept for the command to
// print what belongs on standard output, and its progress is drawn as a bar on a terminal.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "session/command_reporter.h"
#include "tools/zmutool/io.h"

namespace zmu::tool {

class DeviceReporter final : public zmu::CommandReporter {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // bar is where progress is drawn (standard error on a terminal), nullptr for no progress.
    explicit DeviceReporter(std::ostream* bar, Clock clock = std::chrono::steady_clock::now);
    // The same with warnings ("archive not updated: ...") said on io's error stream as zmutool's
    // other warnings are, rather than kept with the lines.
    DeviceReporter(std::ostream* bar, Io warnings);
    ~DeviceReporter() override;
    DeviceReporter(const DeviceReporter&) = delete;
    DeviceReporter& operator=(const DeviceReporter&) = delete;

    void clearText() override { lines_.clear(); }
    void appendLines(std::vector<std::string> lines) override;
    void progress(int blocksDone, int blocksTotal) override;
    void appendWarning(std::string_view line) override;

    // The lines the window's text area would hold now (Windows-1251).
    const std::vector<std::string>& lines() const { return lines_; }
    // The lines appended since the last call, for a command that prints as it goes.
    std::vector<std::string> takeLines() { return std::exchange(lines_, {}); }
    // Blocks moved by the last transfer step that reported progress.
    int blocksDone() const { return done_; }
    // Ends the bar's line, so that what follows starts on a line of its own.
    void endBar();

  private:
    std::string barText() const;

    std::ostream* bar_;
    std::optional<Io> warnings_;
    Clock clock_;
    std::vector<std::string> lines_;
    int done_ = 0;
    int total_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::string drawn_;  // the bar as last drawn; empty when none is on the line
};

}  // namespace zmu::tool
