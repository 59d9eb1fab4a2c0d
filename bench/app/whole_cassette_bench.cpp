// What the window adds to a whole-cassette save and restore: the real window runs the commands on
// the emulated adapter (progress moved, events processed once per block, one line per zone, the
// image file written), against the bare transfers of the same 1290 blocks.
//
// Every transfer ends with a 10 ms pause, 81 per command. The bare runs come twice: without the
// pause, and with an observer that pauses as the window does, so that the window's own cost shows
// with the pause counted and with it taken out. The restore ends with the catalog read back, one
// transfer more than the bare run.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "app/Uglob.h"
#include "link/adapter_emulator.h"
#include "link/status.h"
#include "storage/memory_map.h"

namespace {

using namespace zmu;

// Answers every dialog at once: the image file for both file dialogs, Yes to every question.
class AnsweringDialogs final : public Dialogs {
  public:
    explicit AnsweringDialogs(QString imagePath) : imagePath_(std::move(imagePath)) {}
    bool runOpenDialog(QWidget*, FileDialogState& state) override {
        state.fileName = imagePath_;
        return true;
    }
    bool runSaveDialog(QWidget*, FileDialogState& state) override {
        state.fileName = imagePath_;
        return true;
    }
    void showMessage(QWidget*, MessageKind, const QString&, const QString& text) override {
        // A message means the command failed: the timing would be meaningless.
        qFatal("unexpected message: %s", qPrintable(text));
    }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return true; }
    QString inputBox(QWidget*, const QString&, const QString& preset, int) override {
        return preset;
    }

  private:
    QString imagePath_;
};

class FixedDate final : public AppClock {
  public:
    QDate today() const override { return QDate(2024, 3, 5); }
};

// A cassette whose every block holds a distinct pattern, so that the runs move real data.
void fillCassette(AdapterEmulator& adapter) {
    std::vector<std::uint8_t> bytes(std::size_t{kCatalogFirstBlock + kCatalogBlocks} * kBlockBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    adapter.writeBytes(0, bytes);
}

void prepareAdapter(AdapterEmulator& adapter) {
    adapter.plugIn();
    adapter.insertCassette();
    fillCassette(adapter);
}

// The real window on the emulated adapter, its link opened as the monitor's first tick would.
struct WindowRun {
    QTemporaryDir dir;
    AdapterEmulator adapter;
    AnsweringDialogs dialogs{dir.filePath(QStringLiteral("bench.zmu"))};
    FixedDate date;
    SteadyLinkClock linkClock;
    std::unique_ptr<TForm1> window;

    WindowRun() {
        prepareAdapter(adapter);
        window = std::make_unique<TForm1>(
            WindowEnvironment{adapter, dialogs, date, linkClock, QDir::tempPath()});
        window->show();
        if (window->usb.FindDevice() != kStatusOk) {
            qFatal("the emulated adapter was not found");
        }
    }
};

void BM_WindowSaveWholeCassette(benchmark::State& state) {
    WindowRun run;
    for (auto _ : state) {
        run.window->btnALLrd->click();
    }
    state.counters["transfers"] = kZoneCount + 1;
}

void BM_WindowRestoreWholeCassette(benchmark::State& state) {
    WindowRun run;
    run.window->btnALLrd->click();  // the image to restore from
    for (auto _ : state) {
        run.window->btnALLwr->click();
    }
}

// The transfers alone, as a tool without a window makes them.
class PausingObserver final : public TransferObserver {
  public:
    void stopLinkTimer() override {}
    void startLinkTimer() override {}
    void setProgress(int) override {}
    void processEvents() override {}
    void showProgressComplete() override {}
    void pauseAfterTransfer() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

struct BareRun {
    AdapterEmulator adapter;
    SteadyLinkClock linkClock;
    std::unique_ptr<TransferObserver> observer;
    std::unique_ptr<Uusb> usb;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(8192);
    std::vector<std::uint8_t> image =
        std::vector<std::uint8_t>(std::size_t{kZoneCount} * kZoneImageBytes + kCatalogAreaBytes);

    explicit BareRun(bool pause) {
        prepareAdapter(adapter);
        observer = pause ? std::unique_ptr<TransferObserver>(new PausingObserver)
                         : std::unique_ptr<TransferObserver>(new NullTransferObserver);
        usb = std::make_unique<Uusb>(adapter, *observer, linkClock);
        if (usb->LoadHidLibrary() != kStatusOk || usb->FindDevice() != kStatusOk) {
            qFatal("the emulated adapter was not found");
        }
    }
    void check(int status) {
        if (status != kStatusOk) {
            qFatal("transfer failed with %d", status);
        }
    }
    void save() {
        for (int zone = 0; zone < kZoneCount; ++zone) {
            check(usb->ReadBlocks(zoneFirstBlock(zone), kZoneBlocks, buffer.data()));
            std::copy_n(buffer.data(), kZoneImageBytes, image.data() + kZoneImageBytes * zone);
        }
        check(usb->ReadBlocks(kCatalogFirstBlock, kCatalogBlocks, buffer.data()));
        std::copy_n(buffer.data(), kCatalogAreaBytes,
                    image.data() + std::size_t{kZoneCount} * kZoneImageBytes);
    }
    void restore() {
        for (int zone = 0; zone < kZoneCount; ++zone) {
            std::copy_n(image.data() + kZoneImageBytes * zone, kZoneImageBytes, buffer.data());
            check(usb->WriteBlocks(zoneFirstBlock(zone), kZoneBlocks, buffer.data()));
        }
        std::copy_n(image.data() + std::size_t{kZoneCount} * kZoneImageBytes, kCatalogAreaBytes,
                    buffer.data());
        check(usb->WriteBlocks(kCatalogFirstBlock, kCatalogBlocks, buffer.data()));
    }
};

void BM_BareSaveTransfers(benchmark::State& state) {
    BareRun run(state.range(0) != 0);
    for (auto _ : state) {
        run.save();
    }
    benchmark::DoNotOptimize(run.image.data());
}

void BM_BareRestoreTransfers(benchmark::State& state) {
    BareRun run(state.range(0) != 0);
    run.save();
    for (auto _ : state) {
        run.restore();
    }
}

// Whole-second runs: a few iterations each, repeated for a median.
BENCHMARK(BM_WindowSaveWholeCassette)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WindowRestoreWholeCassette)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Argument: 1 pauses 10 ms after every transfer as the window does, 0 does not.
BENCHMARK(BM_BareSaveTransfers)
    ->ArgName("pause")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareRestoreTransfers)
    ->ArgName("pause")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
