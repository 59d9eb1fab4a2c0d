// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251 both ways and its upper-casing, on the text of a zone read (mostly ASCII) and on
// text made of every byte above 0x7F (the code page's own characters, Cyrillic above all).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/codec/sample_zone.h"
#include "codec/cp1251.h"
#include "codec/zone_decoder.h"

namespace zmu {
namespace {

enum class Text { Zone, UpperHalf };

std::string zoneText() {
    return decodeZoneText(sample::turningZone(), sample::kZoneFrames, 0, DecodeView::AllFrames);
}

// As long as the zone's text, made of the bytes 0x80 to 0xFF over and over.
std::string upperHalfText() {
    const std::size_t size = zoneText().size();
    std::string text;
    text.reserve(size);
    for (int byte = 0x80; text.size() < size; byte = byte == 0xFF ? 0x80 : byte + 1) {
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

const std::string& bytesOf(Text text) {
    static const std::string zone = zoneText();
    static const std::string upperHalf = upperHalfText();
    return text == Text::Zone ? zone : upperHalf;
}

void BM_Cp1251ToUtf8(benchmark::State& state, Text text) {
    const std::string& bytes = bytesOf(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cp1251::toUtf8(bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_Cp1251ToUtf8, zone_text, Text::Zone);
BENCHMARK_CAPTURE(BM_Cp1251ToUtf8, upper_half, Text::UpperHalf);

void BM_Cp1251FromUtf8(benchmark::State& state, Text text) {
    const std::string& bytes = bytesOf(text);
    const std::string utf8 = cp1251::toUtf8(bytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cp1251::fromUtf8(utf8));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_Cp1251FromUtf8, zone_text, Text::Zone);
BENCHMARK_CAPTURE(BM_Cp1251FromUtf8, upper_half, Text::UpperHalf);

void BM_Cp1251ToUpper(benchmark::State& state, Text text) {
    const std::string& bytes = bytesOf(text);
    std::string upper;
    for (auto _ : state) {
        cp1251::assignUpper(upper, bytes);
        benchmark::DoNotOptimize(upper.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_Cp1251ToUpper, zone_text, Text::Zone);
BENCHMARK_CAPTURE(BM_Cp1251ToUpper, upper_half, Text::UpperHalf);

}  // namespace
}  // namespace zmu
