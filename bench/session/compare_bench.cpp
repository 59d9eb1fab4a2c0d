// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing the cassette with an image against saving it to one: both read every zone and the
// catalog through the link with its real 10 ms pause after each transfer; the compare then
// compares in memory where the save writes the file. Each iteration runs both, so that the
// ratio comes from one run.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "layout/memory_map.h"
#include "link/adapter_emulator.h"
#include "link/clock.h"
#include "session/cassette_session.h"

namespace zmu {
namespace {

using Clock = std::chrono::steady_clock;

class SilentReporter final : public CommandReporter {
  public:
    void clearText() override {}
    void appendLines(std::vector<std::string>) override {}
    void progress(int, int) override {}
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void CompareAgainstSave(benchmark::State& state) {
    AdapterEmulator adapter;
    adapter.setLogging(false);
    adapter.plugIn();
    adapter.insertCassette();
    // Every block a distinct pattern, so that the runs move real data.
    std::vector<std::uint8_t> bytes(std::size_t{kCatalogFirstBlock + kCatalogBlocks} * kBlockBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    adapter.writeBytes(0, bytes);
    SteadyLinkClock clock;
    CassetteSession session(adapter, clock);
    session.LoadHidLibrary();
    session.link().FindDevice();
    SilentReporter reporter;
    const std::filesystem::path image =
        std::filesystem::temp_directory_path() /
        ("zmu-compare-bench-" + std::to_string(::getpid()) + ".zmu");

    double saveMs = 0;
    double compareMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const CassetteSave save = session.saveCassette(image.string(), ZoneNames{}, reporter);
        saveMs += millisecondsSince(start);
        const ImageRead read = CassetteSession::readCassetteImage(image.string());
        if (save.status != LinkStatus::Ok || save.file != FileOutcome::Done || !read.image) {
            state.SkipWithError("the save failed");
            break;
        }
        start = Clock::now();
        const CassetteCompare compare = session.compareCassette(*read.image, reporter);
        const double elapsed = millisecondsSince(start);
        if (compare.status != LinkStatus::Ok || !compare.diff.same()) {
            state.SkipWithError("the compare failed or found a difference");
            break;
        }
        compareMs += elapsed;
        state.SetIterationTime(elapsed / 1000.0);
    }
    std::error_code ignored;
    std::filesystem::remove(image, ignored);
    const double n = static_cast<double>(state.iterations());
    state.counters["compare_ms"] = compareMs / n;
    state.counters["save_ms"] = saveMs / n;
    state.counters["ratio"] = compareMs / saveMs;
}
BENCHMARK(CompareAgainstSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zmu
