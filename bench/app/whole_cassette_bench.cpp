// SPDX-License-Identifier: GPL-3.0-or-later
// What the window adds to a whole-cassette save and restore: the real window runs the commands on
// the emulated adapter (device work on a worker, lines and progress queued to the window, the
// image file written), against the bare transfers of the same blocks with the same 10 ms pause
// after each transfer. Each iteration runs both, so that the ratio comes from one run. And
// zmutool's device save against the window's save, the same way.
//
// While the window saves, a 1 ms timer on the window's thread records when the thread was free to
// run it; the longest gap is the longest stall a user could see.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "app/Uglob.h"
#include "layout/memory_map.h"
#include "link/adapter_emulator.h"

namespace {

using namespace zmu;
using Clock = std::chrono::steady_clock;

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
    bool runFolderDialog(QWidget*, FileDialogState&) override { return false; }
    void showMessage(QWidget*, MessageKind, const QString&, const QString& text) override {
        // A message means the command failed: the timing would be meaningless.
        qFatal("unexpected message: %s", qPrintable(text));
    }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return true; }
    bool askYesNoWithDetails(QWidget*, const QString&, const QString&, const QString&) override {
        return true;
    }
    std::optional<QString> inputBox(QWidget*, const QString&, const QString&, const QString& preset,
                                    int, const TypedTextNote&) override {
        return preset;
    }

  private:
    QString imagePath_;
};

class FixedDate final : public AppClock {
  public:
    QDate today() const override { return QDate(2024, 3, 5); }
};

void prepareAdapter(AdapterEmulator& adapter) {
    adapter.setLogging(false);
    adapter.plugIn();
    adapter.insertCassette();
    // Every block a distinct pattern, so that the runs move real data.
    std::vector<std::uint8_t> bytes(std::size_t{kCatalogFirstBlock + kCatalogBlocks} * kBlockBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    adapter.writeBytes(0, bytes);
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
        WindowSettings settings;
        settings.programText.folder = QDir::tempPath();
        settings.cassetteImage.folder = QDir::tempPath();
        window = std::make_unique<TForm1>(
            WindowEnvironment{adapter, dialogs, date, linkClock, settings});
        window->Timer1->stop();
        window->show();
        if (window->controller().session().link().FindDevice() != LinkStatus::Ok) {
            qFatal("the emulated adapter was not found");
        }
    }
};

// The same blocks moved by the link alone.
struct BareRun {
    AdapterEmulator adapter;
    SteadyLinkClock linkClock;
    Uusb usb{adapter, linkClock};
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(8192);
    std::vector<std::uint8_t> image =
        std::vector<std::uint8_t>(std::size_t{kZoneCount} * kZoneImageBytes + kCatalogAreaBytes);

    BareRun() {
        prepareAdapter(adapter);
        if (usb.LoadHidLibrary() != LinkStatus::Ok || usb.FindDevice() != LinkStatus::Ok) {
            qFatal("the emulated adapter was not found");
        }
    }
    static void check(LinkStatus status) {
        if (status != LinkStatus::Ok) {
            qFatal("transfer failed with %d", statusCode(status));
        }
    }
    void save() {
        for (int zone = 0; zone < kZoneCount; ++zone) {
            check(usb.ReadBlocks(zoneFirstBlock(zone), kZoneBlocks, buffer.data()));
            std::copy_n(buffer.data(), kZoneImageBytes, image.data() + kZoneImageBytes * zone);
        }
        check(usb.ReadBlocks(kCatalogFirstBlock, kCatalogBlocks, buffer.data()));
        std::copy_n(buffer.data(), kCatalogAreaBytes,
                    image.data() + std::size_t{kZoneCount} * kZoneImageBytes);
    }
    // With the catalog read back at the end, as the window's restore does.
    void restore() {
        for (int zone = 0; zone < kZoneCount; ++zone) {
            std::copy_n(image.data() + kZoneImageBytes * zone, kZoneImageBytes, buffer.data());
            check(usb.WriteBlocks(zoneFirstBlock(zone), kZoneBlocks, buffer.data()));
        }
        std::copy_n(image.data() + std::size_t{kZoneCount} * kZoneImageBytes, kCatalogAreaBytes,
                    buffer.data());
        check(usb.WriteBlocks(kCatalogFirstBlock, kCatalogBlocks, buffer.data()));
        check(usb.ReadBlocks(kCatalogFirstBlock, kCatalogBlocks, buffer.data()));
    }
};

// Clicks the button and lets the window run the command it starts to its end: the device work
// runs on a worker and the window goes on in continuations, so the click itself returns at once.
void runCommand(TForm1& window, QPushButton* button) {
    button->click();
    while (window.busy()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The longest time the window's thread was kept from a 1 ms timer while it was armed.
class StallMeter {
  public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        last_ = Clock::now();
        timer_.start();
    }
    void stop() {
        timer_.stop();
        longest_ = std::max(longest_, Clock::now() - last_);
    }
    double longestMilliseconds() const {
        return std::chrono::duration<double, std::milli>(longest_).count();
    }

  private:
    QTimer timer_;
    Clock::time_point last_{};
    Clock::duration longest_{};
};

template <typename WindowPass, typename BarePass>
void compare(benchmark::State& state, WindowPass windowPass, BarePass barePass, StallMeter* meter) {
    double windowMs = 0;
    double bareMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        barePass();
        bareMs += millisecondsSince(start);
        start = Clock::now();
        if (meter) {
            meter->start();
        }
        windowPass();
        if (meter) {
            meter->stop();
        }
        const double elapsed = millisecondsSince(start);
        windowMs += elapsed;
        state.SetIterationTime(elapsed / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = windowMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = windowMs / bareMs;
    if (meter) {
        state.counters["longest_stall_ms"] = meter->longestMilliseconds();
    }
}

void BM_SaveWholeCassette_WindowVsBare(benchmark::State& state) {
    WindowRun window;
    BareRun bare;
    StallMeter meter;
    compare(
        state, [&] { runCommand(*window.window, window.window->btnALLrd); }, [&] { bare.save(); },
        &meter);
}

void BM_RestoreWholeCassette_WindowVsBare(benchmark::State& state) {
    WindowRun window;
    runCommand(*window.window, window.window->btnALLrd);  // the image to restore from
    BareRun bare;
    bare.save();
    compare(
        state, [&] { runCommand(*window.window, window.window->btnALLwr); },
        [&] { bare.restore(); }, nullptr);
}

// zmutool device save against the window's save on the same cassette, with the same 10 ms pause
// after every transfer. The tool's time is the whole process as a script sees it: start, the
// emulated adapter set up from an image of the same blocks, the save, the end.
void BM_SaveWholeCassette_DeviceVsWindow(benchmark::State& state) {
    WindowRun window;
    runCommand(*window.window, window.window->btnALLrd);
    const QString source = window.dir.filePath(QStringLiteral("source.zmu"));
    if (!QFile::copy(window.dir.filePath(QStringLiteral("bench.zmu")), source)) {
        qFatal("the image for zmutool was not written");
    }
    const std::string command = "XDG_RUNTIME_DIR=" + window.dir.path().toStdString() +
                                " ZMU_EMULATED_ADAPTER=" + source.toStdString() + " " +
                                ZMUTOOL_PROGRAM + " device save -q " +
                                window.dir.filePath(QStringLiteral("device.zmu")).toStdString();
    double windowMs = 0;
    double deviceMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        runCommand(*window.window, window.window->btnALLrd);
        windowMs += millisecondsSince(start);
        start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            qFatal("zmutool device save failed");
        }
        const double elapsed = millisecondsSince(start);
        deviceMs += elapsed;
        state.SetIterationTime(elapsed / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["device_ms"] = deviceMs / n;
    state.counters["window_ms"] = windowMs / n;
    state.counters["ratio"] = deviceMs / windowMs;
}

// Whole-second runs: a few iterations each, repeated for a median.
BENCHMARK(BM_SaveWholeCassette_DeviceVsWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveWholeCassette_WindowVsBare)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RestoreWholeCassette_WindowVsBare)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
