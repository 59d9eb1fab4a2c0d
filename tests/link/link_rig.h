// SPDX-License-Identifier: GPL-3.0-or-later
// A device link wired to the adapter emulator through a wire recorder, with a clock that records
// the pauses and the blocks-done counts that a transfer reports, plus the exchanges a transfer
// should make, as the emulator's log describes them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/Uusb.h"
#include "link/adapter_emulator.h"
#include "tests/support/case_name.h"
#include "tests/support/emulator_log.h"
#include "tests/support/stepping_link_clock.h"
#include "tests/support/wire_recorder.h"

namespace zmu::test {

using Command = std::pair<std::uint16_t, std::uint16_t>;

// The adapter found and opened, the log and the wire cleared.
struct LinkRig {
    LinkRig() {
        link.LoadHidLibrary();
        link.FindDevice();
        adapter.clearLog();
        wire.reports.clear();
    }

    // A progress callback that keeps every count it is told in progressCalls.
    BlockProgress recordProgress() {
        return [this](int blocksDone) { progressCalls.push_back(blocksDone); };
    }

    AdapterEmulator adapter;
    WireRecorder wire{adapter};
    SteppingLinkClock clock;
    Uusb link{wire, clock};
    std::vector<int> progressCalls;
};

// 1, 2, ..., n: what the progress callback hears when n blocks have moved.
inline std::vector<int> blocksDone(int n) {
    std::vector<int> counts;
    for (int done = 1; done <= n; ++done) {
        counts.push_back(done);
    }
    return counts;
}

// count blocks of bytes that differ from block to block and from chunk to chunk.
inline std::vector<std::uint8_t> patternBlocks(int blocks, std::uint8_t seed = 1) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(blocks) * kBlockBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / kBlockBytes);
    }
    return bytes;
}

// Expected log lines of whole exchanges.
inline std::vector<std::string> statusExchange(std::uint16_t parameterLeftOver, int statusByte) {
    return {"S 5 " + std::to_string(parameterLeftOver), "R " + std::to_string(statusByte)};
}

// The status request that ends a read: it still carries the last chunk request's parameter.
inline std::vector<std::string> confirmingExchange(int statusByte) {
    return statusExchange(kChunksPerBlock - 1, statusByte);
}

inline std::vector<std::string> writeExchanges(std::uint16_t block) {
    std::vector<std::string> lines;
    for (int k = 0; k < kChunksPerBlock; ++k) {
        lines.push_back("S 1 " + std::to_string(k));
    }
    lines.push_back("S 3 " + std::to_string(block));
    return lines;
}

inline std::vector<std::string> readExchanges(std::uint16_t block) {
    std::vector<std::string> lines{"S 4 " + std::to_string(block)};
    for (int k = 0; k < kChunksPerBlock; ++k) {
        lines.push_back("S 2 " + std::to_string(k));
        lines.push_back("R 0");
    }
    return lines;
}

inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

}  // namespace zmu::test
