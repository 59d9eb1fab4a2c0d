// SPDX-License-Identifier: GPL-3.0-or-later
// An archive as a workshop makes it: 80 cassettes saved every day for years, a few zones changing
// each day. ZMU_ARCHIVE_BENCH_RECORDS sets how many records (saves of a whole cassette) it holds;
// 100000 is the size the archive is built for, 4000 the default that a busy machine makes in a
// minute. Its local index lies beside it, in a folder of the same name with "-index". The archive
// is generated once into ZMU_ARCHIVE_BENCH_DIR (a temporary folder unless given, and kept there
// when given, so that a second run measures at once).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "archive/archive_files.h"
#include "archive/program_archive.h"
#include "codec/program_parser.h"
#include "storage/buffers.h"
#include "storage/file_io.h"
#include "storage/utf8_path.h"
#include "storage/zone_image.h"

namespace zmu::archive {
namespace {

namespace fs = std::filesystem;

constexpr int kCassettes = 80;
constexpr int kZonesChangedPerDay = 3;
constexpr std::int64_t kFirstDay = 1577836800;  // 2020-01-01T00:00:00Z
constexpr std::int64_t kDay = 86400;

// Files written without syncing each one: the generator makes in minutes what a workshop makes in
// years. The layout and names are the archive's own.
class UnsyncedFiles final : public ArchiveFiles {
  public:
    bool writeNew(const fs::path& temporary, std::string_view bytes) override {
        std::ofstream file(temporary, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(file);
    }
    Published publish(const fs::path& temporary, const fs::path& final) override {
        std::error_code error;
        if (fs::exists(final, error)) {
            fs::remove(temporary, error);
            return Published::AlreadyThere;
        }
        fs::rename(temporary, final, error);
        return error ? Published::Failed : Published::Done;
    }
};

// A turning program of 20 to 80 frames, as a zone write stores it.
ZoneImage randomZone(std::mt19937_64& random) {
    std::vector<std::string> lines = {"%0", "N0 T1", "N1 S" + std::to_string(300 + random() % 900),
                                      "N2 M3"};
    const int frames = 20 + static_cast<int>(random() % 60);
    for (int frame = 3; frame < frames; ++frame) {
        const char* word = random() % 4 == 0 ? " G77 X" : " X";
        lines.push_back("N" + std::to_string(frame) + word + std::to_string(random() % 9000) +
                        " Z-" + std::to_string(random() % 20000) + " F" +
                        std::to_string(10 + random() % 90));
    }
    lines.push_back("N" + std::to_string(frames) + " M30");
    Buffers buffers;
    std::vector<std::string> errors;
    parseProgramText(lines, buffers.parse(), errors);
    assembleZoneImage(buffers);
    ZoneImage image{};
    std::memcpy(image.data(), buffers.transferBytes(), image.size());
    return image;
}

long recordsWanted() {
    const char* asked = std::getenv("ZMU_ARCHIVE_BENCH_RECORDS");
    return asked != nullptr ? std::atol(asked) : 4000;
}

struct GeneratedArchive {
    fs::path folder;
    long records = 0;
    std::uintmax_t distinctZoneBytes = 0;
    bool temporary = false;

    ~GeneratedArchive() {
        if (temporary) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            fs::remove_all(folder.parent_path() / (utf8FromPath(folder.filename()) + "-index"),
                           ignored);
        }
    }
};

// Every cassette's zones, the day's few changes, one save record per cassette and day.
void generate(GeneratedArchive& made) {
    const long days = (made.records + kCassettes - 1) / kCassettes;
    ProgramArchive archive(made.folder, {}, std::make_shared<UnsyncedFiles>());
    std::mt19937_64 random(42);
    std::vector<std::vector<ZoneSnapshot>> cassettes(kCassettes);
    for (int c = 0; c < kCassettes; ++c) {
        for (int zone = 0; zone < 80; ++zone) {
            cassettes[static_cast<std::size_t>(c)].push_back(
                {zone, "PART " + std::to_string(c) + "-" + std::to_string(zone),
                 randomZone(random)});
        }
    }
    long added = 0;
    for (long day = 0; day < days && added < made.records; ++day) {
        for (int c = 0; c < kCassettes && added < made.records; ++c, ++added) {
            auto& zones = cassettes[static_cast<std::size_t>(c)];
            if (day > 0) {
                for (int change = 0; change < kZonesChangedPerDay; ++change) {
                    zones[random() % 80].image = randomZone(random);
                }
            }
            Origin origin;
            origin.timeUtc = kFirstDay + day * kDay + c * 60;
            origin.operation = "save";
            origin.where = "cassette";
            origin.program = "zmu";
            origin.pc = "lathe-" + std::to_string(c % 8);
            origin.user = "operator";
            archive.add(origin, zones);
        }
    }
}

GeneratedArchive& theArchive() {
    static GeneratedArchive made = [] {
        GeneratedArchive archive;
        archive.records = recordsWanted();
        if (const char* dir = std::getenv("ZMU_ARCHIVE_BENCH_DIR")) {
            archive.folder = pathFromUtf8(dir);
        } else {
            archive.folder = fs::temp_directory_path() /
                             ("zmu-archive-bench-" + std::to_string(std::random_device{}()));
            archive.temporary = true;
        }
        if (!fs::exists(archive.folder / "records")) {
            generate(archive);
        }
        for (const auto& entry : fs::recursive_directory_iterator(archive.folder / "zones")) {
            if (entry.is_regular_file()) {
                archive.distinctZoneBytes += entry.file_size();
            }
        }
        return archive;
    }();
    return made;
}

std::uintmax_t bytesOnDisk(const fs::path& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Whole blocks of 4 KiB, as a file system of the kind keeps them.
            total += (entry.file_size() + 4095) / 4096 * 4096;
        }
    }
    return total;
}

void sizeCounters(benchmark::State& state) {
    GeneratedArchive& made = theArchive();
    state.counters["records"] = static_cast<double>(made.records);
    state.counters["distinct_zone_MB"] = static_cast<double>(made.distinctZoneBytes) / 1e6;
}

// The local index of a program on this PC, kept beside the generated archive (outside it) so
// that a second run of the bench starts from it as a program started anew does.
fs::path indexFolder() {
    return theArchive().folder.parent_path() /
           (utf8FromPath(theArchive().folder.filename()) + "-index");
}

// The window lists the newest thousand rows; zmutool lists all.
constexpr std::size_t kWindowRows = 1001;

void BM_IndexBuild(benchmark::State& state) {
    const fs::path folder = theArchive().folder;
    const fs::path index = indexFolder();
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove_all(index, ignored);
        ProgramArchive archive(folder, index);
        benchmark::DoNotOptimize(archive.search("NOT IN ANY PROGRAM"));
    }
    sizeCounters(state);
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HistoryWarm(benchmark::State& state) {
    ProgramArchive archive(theArchive().folder, indexFolder());
    const auto rows = static_cast<std::size_t>(state.range(0));
    archive.history(4, rows);  // read once
    for (auto _ : state) {
        benchmark::DoNotOptimize(archive.history(4, rows));
    }
    sizeCounters(state);
}
BENCHMARK(BM_HistoryWarm)
    ->Arg(kWindowRows)
    ->Arg(static_cast<std::int64_t>(ProgramArchive::kAll >> 1))
    ->Unit(benchmark::kMillisecond);

// A program started anew: only the local index and the folder's listing are there to read. Run
// alone in a process (bench/archive/cold_start.sh), the first iteration is a start's whole cost;
// later ones find the process's memory already taken from the system.
void BM_HistoryCold(benchmark::State& state) {
    const fs::path folder = theArchive().folder;  // made, or found, before the clock runs
    const fs::path index = indexFolder();
    for (auto _ : state) {
        ProgramArchive archive(folder, index);
        benchmark::DoNotOptimize(archive.history(4, kWindowRows));
    }
    sizeCounters(state);
}
BENCHMARK(BM_HistoryCold)->Unit(benchmark::kMillisecond);

// A text nearly every program holds, one in a few hundred, and one in none (every text is read).
const char* const kSearches[] = {"G77", "X1234 Z-1", "\xc2\xc0\xcb 5"};  // the last is "ВАЛ 5"

void BM_SearchWarm(benchmark::State& state) {
    ProgramArchive archive(theArchive().folder, indexFolder());
    archive.search("NOT IN ANY PROGRAM");  // read once, every text at hand
    const char* wanted = kSearches[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(archive.search(wanted, kWindowRows));
    }
    sizeCounters(state);
    state.SetLabel(wanted);
}
BENCHMARK(BM_SearchWarm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_SearchCold(benchmark::State& state) {
    const char* wanted = kSearches[state.range(0)];
    const fs::path folder = theArchive().folder;
    const fs::path index = indexFolder();
    for (auto _ : state) {
        ProgramArchive archive(folder, index);
        benchmark::DoNotOptimize(archive.search(wanted, kWindowRows));
    }
    sizeCounters(state);
    state.SetLabel(wanted);
}
BENCHMARK(BM_SearchCold)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_SizeOnDisk(benchmark::State& state) {
    GeneratedArchive& made = theArchive();
    std::uintmax_t onDisk = 0;
    std::uintmax_t indexOnDisk = 0;
    for (auto _ : state) {
        onDisk = bytesOnDisk(made.folder);
        indexOnDisk = bytesOnDisk(indexFolder());
    }
    state.counters["on_disk_MB"] = static_cast<double>(onDisk) / 1e6;
    state.counters["local_index_MB"] = static_cast<double>(indexOnDisk) / 1e6;
    state.counters["distinct_zone_MB"] = static_cast<double>(made.distinctZoneBytes) / 1e6;
    state.counters["ratio"] =
        static_cast<double>(onDisk) /
        static_cast<double>(std::max<std::uintmax_t>(made.distinctZoneBytes, 1));
}
BENCHMARK(BM_SizeOnDisk)->Unit(benchmark::kMillisecond)->Iterations(1);

// What recording adds to a whole-cassette save: a record of 80 zones of which a few are new, with
// every file synced as the program writes it.
void BM_RecordDailySave(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() /
                            ("zmu-archive-record-" + std::to_string(std::random_device{}()));
    ProgramArchive archive(folder);
    std::mt19937_64 random(7);
    std::vector<ZoneSnapshot> zones;
    for (int zone = 0; zone < 80; ++zone) {
        zones.push_back({zone, "PART", randomZone(random)});
    }
    Origin origin;
    origin.timeUtc = kFirstDay;
    origin.operation = "save";
    archive.add(origin, zones);
    for (auto _ : state) {
        state.PauseTiming();
        for (int change = 0; change < kZonesChangedPerDay; ++change) {
            zones[random() % 80].image = randomZone(random);
        }
        origin.timeUtc += kDay;
        state.ResumeTiming();
        archive.add(origin, zones);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_RecordDailySave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zmu::archive
