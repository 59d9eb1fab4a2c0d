// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter emulator's log in a form that reads well in a failed expectation.
#pragma once

#include <string>
#include <vector>

#include "link/adapter_emulator.h"

namespace zmu::test {

using LogKind = AdapterEmulator::LogEntry::Kind;

// One line an entry: "S 1 3" is a send of command 1 with parameter 3, "R 1" a receive carrying
// status byte 1, "Open p" and "Close p" name the path; a "!" marks a call that failed.
std::vector<std::string> describe(const std::vector<AdapterEmulator::LogEntry>& log);

// How many entries of this kind the log holds (for instance, how often discovery enumerated).
int countEntries(const std::vector<AdapterEmulator::LogEntry>& log, LogKind kind);

}  // namespace zmu::test
