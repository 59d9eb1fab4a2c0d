// A device link wired to the adapter emulator, with a recording observer and a hand-driven clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// Passes every call on to the adapter and keeps a copy of each report as it crossed the wire.
class WireRecorder final : public HidBackend {
  public:
    struct Report {
        bool outgoing;
        bool ok;
        Uusb::Report bytes;
    };

    explicit WireRecorder(HidBackend& target) : target_(target) {}

    HidLibraryBinding load() override { return target_.load(); }
    bool moduleLoaded() const override { return target_.moduleLoaded(); }
    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        return target_.enumerate(vendorId, productId);
    }
    HidHandle open(const std::string& path) override { return target_.open(path); }
    bool sendFeatureReport(HidHandle handle, const std::uint8_t* report,
                           std::size_t length) override {
        const bool ok = target_.sendFeatureReport(handle, report, length);
        reports.push_back({true, ok, copy(report, length)});
        return ok;
    }
    bool getFeatureReport(HidHandle handle, std::uint8_t* report, std::size_t length) override {
        const bool ok = target_.getFeatureReport(handle, report, length);
        reports.push_back({false, ok, copy(report, length)});
        return ok;
    }
    void close(HidHandle handle) override { target_.close(handle); }

    std::vector<Uusb::Report> sent() const {
        std::vector<Uusb::Report> out;
        for (const Report& r : reports) {
            if (r.outgoing) {
                out.push_back(r.bytes);
            }
        }
        return out;
    }

    std::vector<Report> reports;

  private:
    static Uusb::Report copy(const std::uint8_t* bytes, std::size_t length) {
        Uusb::Report r{};
        std::copy(bytes, bytes + std::min<std::size_t>(length, r.size()), r.begin());
        return r;
    }

    HidBackend& target_;
};

using Kind = AdapterEmulator::LogEntry::Kind;

// Names parameterised cases after the name field of their case.
struct CaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return info.param.name;
    }
};
using Command = std::pair<std::uint16_t, std::uint16_t>;

struct LinkRig {
    LinkRig() {
        link.LoadHidLibrary();
        link.FindDevice();
        adapter.clearLog();
        wire.reports.clear();
    }

    AdapterEmulator adapter;
    WireRecorder wire{adapter};
    RecordingObserver observer;
    SteppingClock clock;
    Uusb link{wire, observer, clock};
};

// count blocks of bytes that differ from block to block and from chunk to chunk.
inline std::vector<std::uint8_t> patternBytes(int blocks, std::uint8_t seed = 1) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(blocks) * 256);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 256);
    }
    return bytes;
}

// The log in a form that reads well in a failed expectation: "S 1 3" is a send of command 1 with
// parameter 3, "R 1" a receive carrying status byte 1, a "!" marks a failed exchange.
inline std::vector<std::string> describe(const std::vector<AdapterEmulator::LogEntry>& log) {
    std::vector<std::string> lines;
    for (const AdapterEmulator::LogEntry& e : log) {
        const std::string mark = e.ok ? "" : "!";
        switch (e.kind) {
            case Kind::Load:
                lines.push_back("Load" + mark);
                break;
            case Kind::Enumerate:
                lines.push_back("Enumerate" + mark);
                break;
            case Kind::Open:
                lines.push_back("Open" + mark + " " + e.path);
                break;
            case Kind::Close:
                lines.push_back("Close" + mark + " " + e.path);
                break;
            case Kind::Send:
                lines.push_back("S" + mark + " " + std::to_string(e.command) + " " +
                                std::to_string(e.parameter));
                break;
            case Kind::Receive:
                lines.push_back("R" + mark + (e.ok ? " " + std::to_string(e.status) : ""));
                break;
        }
    }
    return lines;
}

// Expected log lines of whole exchanges.
inline std::vector<std::string> statusExchange(std::uint16_t parameterLeftOver, int statusByte) {
    return {"S 5 " + std::to_string(parameterLeftOver), "R " + std::to_string(statusByte)};
}

inline std::vector<std::string> writeExchanges(std::uint16_t block) {
    std::vector<std::string> lines;
    for (int k = 0; k < 8; ++k) {
        lines.push_back("S 1 " + std::to_string(k));
    }
    lines.push_back("S 3 " + std::to_string(block));
    return lines;
}

inline std::vector<std::string> readExchanges(std::uint16_t block) {
    std::vector<std::string> lines{"S 4 " + std::to_string(block)};
    for (int k = 0; k < 8; ++k) {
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
