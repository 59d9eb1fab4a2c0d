// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-cassette transfers through the emulated adapter, and the same exchanges made directly on
// the emulator, so that the protocol layer's own cost shows as the difference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "layout/memory_map.h"
#include "link/Uusb.h"
#include "link/adapter_emulator.h"

namespace zmu {
namespace {

// Times a pass over all zone blocks and the catalog, read and written, once through Uusb and once
// with reports built by hand. Each benchmark sets up an emulated adapter, clears the log of that
// setup traffic and hands runPasses a closure; the closure calls wholeCassette, which asks for one
// transfer per zone and one for the catalog. Every transfer starts again at the front of the same
// 8192-byte buffer, so a transfer may span at most 32 blocks of 256 bytes.
constexpr int kCassetteBlocks = kZoneCount * kZoneBlocks + kCatalogBlocks;

// Real time, but no pause after a transfer: the protocol's own cost.
class UnpausedClock final : public LinkClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }
    void pause(std::chrono::milliseconds) override {}
};

struct Rig {
    // The library is loaded and the device found before any transfer; clearing the log last keeps
    // these exchanges out of the first pass's count.
    Rig() {
        link.LoadHidLibrary();
        link.FindDevice();
        adapter.clearLog();
    }
    AdapterEmulator adapter;
    UnpausedClock clock;
    // Members are built in declaration order, so adapter and clock must stay above the link that
    // is built from them.
    Uusb link{adapter, clock};
};

// Runs one whole-cassette pass per iteration; the log is emptied after each pass so that it does
// not grow across iterations, and the exchanges are counted before that.
template <typename Pass>
void runPasses(benchmark::State& state, AdapterEmulator& adapter, Pass pass) {
    double exchanges = 0;
    for (auto _ : state) {
        pass();
        // Must come before clearLog, which would otherwise drop the pass's exchanges from the
        // total.
        exchanges += adapter.exchangeCount();
        adapter.clearLog();
    }
    state.counters["exchanges_per_pass"] = exchanges / static_cast<double>(state.iterations());
    // kIsRate makes the library divide the total by the elapsed time, so the sum over all passes
    // goes in, not the average.
    state.counters["exchanges_per_second"] =
        benchmark::Counter(exchanges, benchmark::Counter::kIsRate);
    state.counters["blocks_per_pass"] = kCassetteBlocks;
}

template <typename Transfer>
void wholeCassette(Transfer transfer) {
    for (int zone = 0; zone < kZoneCount; ++zone) {
        benchmark::DoNotOptimize(transfer(zoneFirstBlock(zone), kZoneBlocks));
    }
    benchmark::DoNotOptimize(transfer(kCatalogFirstBlock, kCatalogBlocks));
}

void BM_ReadWholeCassette(benchmark::State& state) {
    Rig rig;
    std::vector<std::uint8_t> buffer(8192);
    runPasses(state, rig.adapter, [&] {
        wholeCassette(
            [&](int first, int count) { return rig.link.ReadBlocks(first, count, buffer.data()); });
    });
}

void BM_WriteWholeCassette(benchmark::State& state) {
    Rig rig;
    std::vector<std::uint8_t> buffer(8192, 0x5A);
    runPasses(state, rig.adapter, [&] {
        wholeCassette([&](int first, int count) {
            return rig.link.WriteBlocks(first, count, buffer.data());
        });
    });
}

// The bare exchanges: the same reports in the same order, straight to the emulator.
struct BareWire {
    // The library is loaded before the open, and the handle it yields serves every later report.
    explicit BareWire(AdapterEmulator& a) : adapter(a) {
        adapter.load();
        handle = adapter.open(AdapterEmulator::kAdapterPath);
    }
    // Fills in the command and its parameter, low byte first: block 300 (0x012C) puts 0x2C in byte
    // 3 and 0x01 in byte 4. Bytes from 5 on are left alone, so a payload copied in beforehand
    // survives.
    void set(std::uint16_t command, std::uint16_t parameter) {
        out[1] = static_cast<std::uint8_t>(command);
        out[3] = static_cast<std::uint8_t>(parameter & 0xFF);
        out[4] = static_cast<std::uint8_t>(parameter >> 8);
    }
    bool send() { return adapter.sendFeatureReport(handle, out.data(), out.size()); }
    bool receive() { return adapter.getFeatureReport(handle, in.data(), in.size()); }
    bool status() {
        set(kCmdStatus, 0);
        // A failed send skips the receive.
        return send() && receive();
    }

    AdapterEmulator& adapter;
    HidHandle handle = kNoHidHandle;
    Uusb::Report out{};
    Uusb::Report in{};
};

void BM_ReadWholeCassetteBare(benchmark::State& state) {
    AdapterEmulator adapter;
    BareWire wire(adapter);
    adapter.clearLog();
    std::vector<std::uint8_t> buffer(8192);
    runPasses(state, adapter, [&] {
        wholeCassette([&](int first, int count) {
            wire.status();
            for (int b = 0; b < count; ++b) {
                wire.set(kCmdFetchBlock, static_cast<std::uint16_t>(first + b));
                wire.send();
                // One fetch names the block, then eight requests collect it in chunks of 32 bytes.
                for (int k = 0; k < 8; ++k) {
                    wire.set(kCmdReturnChunk, static_cast<std::uint16_t>(k));
                    wire.send();
                    wire.receive();
                    // The payload starts at byte 5 of the report; chunk 3 of block 2 lands at 512
                    // + 96 = 608.
                    std::memcpy(buffer.data() + 256 * b + 32 * k, wire.in.data() + 5, 32);
                }
            }
            // DoNotOptimize in wholeCassette needs a value, so the closure returns a dummy one.
            return 0;
        });
    });
}

void BM_WriteWholeCassetteBare(benchmark::State& state) {
    AdapterEmulator adapter;
    BareWire wire(adapter);
    adapter.clearLog();
    std::vector<std::uint8_t> buffer(8192, 0x5A);
    runPasses(state, adapter, [&] {
        wholeCassette([&](int first, int count) {
            wire.status();
            for (int b = 0; b < count; ++b) {
                for (int k = 0; k < 8; ++k) {
                    std::memcpy(wire.out.data() + 5, buffer.data() + 256 * b + 32 * k, 32);
                    wire.set(kCmdLoadChunk, static_cast<std::uint16_t>(k));
                    wire.send();
                }
                // The chunks carry only their index within the block; the block's number goes out
                // here, after all eight.
                wire.set(kCmdCommitBlock, static_cast<std::uint16_t>(first + b));
                wire.send();
                // Writing asks for the status after each block as well as at the start, where
                // reading asks only at the start.
                wire.status();
            }
            return 0;
        });
    });
}

BENCHMARK(BM_ReadWholeCassette)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWholeCassetteBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteWholeCassette)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteWholeCassetteBare)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zmu
