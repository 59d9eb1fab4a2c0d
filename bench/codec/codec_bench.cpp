// Decoding, parsing and checksumming whole zones.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/frame.h"
#include "codec/program_parser.h"
#include "codec/zone_checksum.h"
#include "codec/zone_decoder.h"

namespace zmu {
namespace {

constexpr int kZoneFrames = 1000;

// A zone with no empty frame: sentences of one to eight frames of every letter, large values.
std::vector<std::uint16_t> fullZone() {
    std::mt19937 rng(2024);
    std::vector<std::uint16_t> words(2 * kZoneFrames);
    int left = 0;
    for (int i = 0; i < kZoneFrames; ++i) {
        if (left == 0) {
            left = std::uniform_int_distribution<int>(1, 8)(rng);
        }
        --left;
        const int code = std::uniform_int_distribution<int>(1, 8)(rng);
        Frame frame{static_cast<std::uint16_t>(code << 8), 0};
        if (left == 0) {
            frame.control |= kEndOfSentenceBit;
        }
        if (readingOf(code) == ValueReading::Binary) {
            frame = withBinaryValue(
                frame, std::uniform_int_distribution<std::int32_t>(-8388608, 8388607)(rng));
        } else {
            frame.control |= 0x0012;
            frame.value = 0x3456;
        }
        words[static_cast<std::size_t>(2 * i)] = frame.control;
        words[static_cast<std::size_t>(2 * i + 1)] = frame.value;
    }
    return words;
}

void BM_DecodeZoneLines(benchmark::State& state, DecodeView view) {
    const auto zone = fullZone();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeZone(zone, kZoneFrames, 0, view));
    }
}
BENCHMARK_CAPTURE(BM_DecodeZoneLines, Sentences, DecodeView::Sentences);
BENCHMARK_CAPTURE(BM_DecodeZoneLines, AllFrames, DecodeView::AllFrames);

void BM_DecodeZoneText(benchmark::State& state, DecodeView view) {
    const auto zone = fullZone();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeZoneText(zone, kZoneFrames, 0, view));
    }
}
BENCHMARK_CAPTURE(BM_DecodeZoneText, Sentences, DecodeView::Sentences);
BENCHMARK_CAPTURE(BM_DecodeZoneText, AllFrames, DecodeView::AllFrames);

void BM_ParseAllFramesText(benchmark::State& state) {
    const std::vector<std::string> lines =
        decodeZone(fullZone(), kZoneFrames, 0, DecodeView::AllFrames);
    std::vector<std::uint16_t> buffer(2 * kParseBufferFrames);
    std::vector<std::string> errors;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseProgramText(lines, buffer, errors));
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    if (!errors.empty()) {
        state.SkipWithError("the decoded text did not parse cleanly");
    }
}
BENCHMARK(BM_ParseAllFramesText);

void BM_ZoneChecksum(benchmark::State& state) {
    const auto zone = fullZone();
    const std::span<const std::uint16_t, kChecksumWords> words(zone.data(), kChecksumWords);
    for (auto _ : state) {
        benchmark::DoNotOptimize(zoneChecksum(words));
    }
}
BENCHMARK(BM_ZoneChecksum);

}  // namespace
}  // namespace zmu
