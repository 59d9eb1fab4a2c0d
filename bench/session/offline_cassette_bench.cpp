// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that change the cassette, on an image file (each block written back to the file,
// synced and renamed at the end of each transfer) against the same commands on the emulated
// cassette in memory. The link's 10 ms pause after each transfer is left out, so the figures show
// the write-back's own cost.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "link/adapter_emulator.h"
#include "session/cassette_controller.h"
#include "session/cassette_session.h"
#include "session/offline_cassette.h"
#include "storage/cassette_image.h"

namespace zmu {
namespace {

class NoPauseClock final : public LinkClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }
    void pause(std::chrono::milliseconds) override {}
};

class SilentReporter final : public CommandReporter {
  public:
    void clearText() override {}
    void appendLines(std::vector<std::string>) override {}
    void progress(int, int) override {}
};

// A formatted image in a folder of its own, removed afterwards.
class ImageFolder {
  public:
    ImageFolder()
        : folder_(std::filesystem::temp_directory_path() /
                  ("zmu-offline-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
        std::ofstream(image(), std::ios::binary) << CassetteImage::formatted().fileBytes();
    }
    ~ImageFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string image() const { return (folder_ / "bench.zmu").string(); }

  private:
    std::filesystem::path folder_;
};

enum class Cassette { InMemory, ImageFile };

std::unique_ptr<HidBackend> adapterFor(Cassette cassette, const ImageFolder& folder) {
    if (cassette == Cassette::ImageFile) {
        std::string problem;
        std::optional<ImageFileStore> store =
            ImageFileStore::open(folder.image(), "bench", problem);
        if (!store) {
            return nullptr;
        }
        return std::make_unique<ImageFileAdapter>(
            std::make_shared<ImageFileStore>(std::move(*store)));
    }
    auto adapter = std::make_unique<AdapterEmulator>();
    adapter->setLogging(false);
    adapter->plugIn();
    adapter->insertCassette();
    return adapter;
}

// A session on the cassette, its adapter found, as the window has it after its first ticks.
struct BenchRig {
    explicit BenchRig(Cassette cassette) : adapter(adapterFor(cassette, folder)) {
        if (adapter) {
            controller = std::make_unique<CassetteController>(*adapter, clock);
            session = &controller->session();
            session->LoadHidLibrary();
            session->link().FindDevice();
        }
    }
    ImageFolder folder;
    std::unique_ptr<HidBackend> adapter;
    NoPauseClock clock;
    std::unique_ptr<CassetteController> controller;
    CassetteSession* session = nullptr;  // the controller's
    SilentReporter reporter;
};

void formatCassette(benchmark::State& state, Cassette cassette) {
    BenchRig rig(cassette);
    if (!rig.session) {
        state.SkipWithError("the image does not open");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.session->formatCassette(rig.reporter));
    }
}

void writeZone(benchmark::State& state, Cassette cassette) {
    BenchRig rig(cassette);
    if (!rig.session) {
        state.SkipWithError("the image does not open");
        return;
    }
    const std::vector<std::string> program{"%1", " N0 G77* X3100* Z-11000* F35* P100", " N5 M30"};
    rig.controller->selectZone(4);
    rig.controller->setZoneWriteReadBack(ReadBack::No);
    for (auto _ : state) {
        const ZoneWritePlan plan = rig.controller->planZoneWrite(program, rig.reporter);
        benchmark::DoNotOptimize(rig.controller->commitZoneWrite(plan, rig.reporter));
        benchmark::DoNotOptimize(rig.controller->commitZoneName(4, "BENCH", rig.reporter));
    }
}

BENCHMARK_CAPTURE(formatCassette, in_memory, Cassette::InMemory)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatCassette, image_file, Cassette::ImageFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeZone, in_memory, Cassette::InMemory)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeZone, image_file, Cassette::ImageFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zmu
