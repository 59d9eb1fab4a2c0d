// A device link wired to the adapter emulator, with a recording observer and a hand-driven clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "link/Uusb.h"
#include "link/adapter_emulator.h"

namespace zmu::testing {

// Records every call the transfers make to the window, in order.
class RecordingObserver final : public TransferObserver {
  public:
    void stopLinkTimer() override { calls.push_back("stopLinkTimer"); }
    void startLinkTimer() override { calls.push_back("startLinkTimer"); }
    void setProgress(int position) override {
        calls.push_back("setProgress " + std::to_string(position));
    }
    void processEvents() override { calls.push_back("processEvents"); }
    void showProgressComplete() override { calls.push_back("showProgressComplete"); }
    void pauseAfterTransfer() override { calls.push_back("pauseAfterTransfer"); }

    std::vector<std::string> calls;
};

// Moves on by step at every reading, so a poll that reads it often sees time pass.
class SteppingClock final : public LinkClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        const auto reading = current;
        current += step;
        return reading;
    }

    std::chrono::steady_clock::time_point current{};
    std::chrono::milliseconds step{0};
};

using Kind = AdapterEmulator::LogEntry::Kind;
using Command = std::pair<std::uint16_t, std::uint16_t>;

struct LinkRig {
    LinkRig() {
        link.LoadHidLibrary();
        link.FindDevice();
        adapter.clearLog();
    }

    AdapterEmulator adapter;
    RecordingObserver observer;
    SteppingClock clock;
    Uusb link{adapter, observer, clock};
};

// count blocks of bytes that differ from block to block and from chunk to chunk.
inline std::vector<std::uint8_t> patternBytes(int blocks, std::uint8_t seed = 1) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(blocks) * 256);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 256);
    }
    return bytes;
}

// The transfer command sequences the adapter should see.
inline std::vector<Command> writeCommands(std::uint16_t block) {
    std::vector<Command> commands;
    for (std::uint16_t k = 0; k < 8; ++k) {
        commands.emplace_back(kCmdLoadChunk, k);
    }
    commands.emplace_back(kCmdCommitBlock, block);
    return commands;
}

inline std::vector<Command> readCommands(std::uint16_t block) {
    std::vector<Command> commands{{kCmdFetchBlock, block}};
    for (std::uint16_t k = 0; k < 8; ++k) {
        commands.emplace_back(kCmdReturnChunk, k);
    }
    return commands;
}

}  // namespace zmu::testing
