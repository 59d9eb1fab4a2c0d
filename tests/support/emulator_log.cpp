// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/emulator_log.h"

#include <algorithm>

namespace zmu::test {

// Turns log entries into short text lines, in log order, so that a test can compare a whole
// exchange at once, and counts the entries of one kind. The failure mark comes straight after the
// call's name, before its details: a failed send of command 1 with parameter 3 reads "S! 1 3".
std::vector<std::string> describe(const std::vector<AdapterEmulator::LogEntry>& log) {
    std::vector<std::string> lines;
    for (const AdapterEmulator::LogEntry& e : log) {
        const std::string mark = e.ok ? "" : "!";
        switch (e.kind) {
            case LogKind::Load:
                lines.push_back("Load" + mark);
                break;
            case LogKind::Enumerate:
                lines.push_back("Enumerate" + mark);
                break;
            case LogKind::Open:
                lines.push_back("Open" + mark + " " + e.path);
                break;
            case LogKind::Close:
                lines.push_back("Close" + mark + " " + e.path);
                break;
            case LogKind::Send:
                lines.push_back("S" + mark + " " + std::to_string(e.command) + " " +
                                std::to_string(e.parameter));
                break;
            case LogKind::Receive:
                // A failed receive is just "R!", as its status is left out.
                lines.push_back("R" + mark + (e.ok ? " " + std::to_string(e.status) : ""));
                break;
        }
    }
    return lines;
}

// Failed calls count too, since only the kind is compared.
int countEntries(const std::vector<AdapterEmulator::LogEntry>& log, LogKind kind) {
    return static_cast<int>(
        std::count_if(log.begin(), log.end(),
                      [&](const AdapterEmulator::LogEntry& e) { return e.kind == kind; }));
}

}  // namespace zmu::test
