// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding, parsing and checksumming a whole zone, the codec beside the plain reference
// implementation on the same inputs in the same run. After the run a table gives the codec's time
// over the reference's for each pair (medians when run with repetitions:
// --benchmark_repetitions=9 --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bench/codec/reference_codec.h"
#include "bench/codec/sample_zone.h"
#include "codec/program_diagnostics.h"
#include "codec/program_parser.h"
#include "codec/zone_checksum.h"
#include "codec/zone_decoder.h"

namespace zmu {
namespace {

// Times the project's zone codec against the plain reference on one shared sample zone. Benchmarks
// that take a Codec run the same loop for both sides, and the value picks the implementation. main
// compares the outputs first through sameOutputs and measures nothing when they differ.
// RatioReporter then gathers the CPU times during the run and prints the ratios at the end. It
// pairs the sides by the names project and reference given at registration, so another name there
// drops its pair from the table.
enum class Codec { Project, Reference };

const std::vector<std::uint16_t>& zone() {
    // Built on the first call and kept until the process ends, so the span made by
    // checksummedWords stays valid.
    static const std::vector<std::uint16_t> words = sample::turningZone();
    return words;
}

const std::vector<std::string>& allFramesText() {
    // The project's decoder makes this text, and both parsers are then timed on it, so neither
    // gets input of its own.
    static const std::vector<std::string> lines =
        decodeZone(zone(), sample::kZoneFrames, 0, DecodeView::AllFrames);
    return lines;
}

std::span<const std::uint16_t, kChecksumWords> checksummedWords() {
    // The fixed extent checks nothing by itself here: the sample zone must hold at least
    // kChecksumWords words, or the span reads past its end.
    return std::span<const std::uint16_t, kChecksumWords>(zone().data(), kChecksumWords);
}

std::vector<std::string> decodeWith(Codec codec, DecodeView view) {
    return codec == Codec::Project ? decodeZone(zone(), sample::kZoneFrames, 0, view)
                                   : reference::decodeZone(zone(), sample::kZoneFrames, 0, view);
}

bool parseWith(Codec codec, const std::vector<std::string>& lines,
               std::vector<std::uint16_t>& buffer, std::vector<std::string>& errors) {
    return codec == Codec::Project ? parseProgramText(lines, buffer, errors)
                                   : reference::parseProgramText(lines, buffer, errors);
}

void BM_DecodeSentences(benchmark::State& state, Codec codec) {
    for (auto _ : state) {
        // The decoded lines are also freed inside the loop, so the time includes building and
        // releasing the strings on both sides.
        benchmark::DoNotOptimize(decodeWith(codec, DecodeView::Sentences));
    }
}
BENCHMARK_CAPTURE(BM_DecodeSentences, project, Codec::Project);
BENCHMARK_CAPTURE(BM_DecodeSentences, reference, Codec::Reference);

void BM_DecodeAllFrames(benchmark::State& state, Codec codec) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeWith(codec, DecodeView::AllFrames));
    }
}
BENCHMARK_CAPTURE(BM_DecodeAllFrames, project, Codec::Project);
BENCHMARK_CAPTURE(BM_DecodeAllFrames, reference, Codec::Reference);

void BM_ParseAllFramesText(benchmark::State& state, Codec codec) {
    const std::vector<std::string>& lines = allFramesText();
    // Allocated once, outside the clock. No reset is needed between iterations, as the reference
    // parser refills the buffer before it reads any line.
    std::vector<std::uint16_t> buffer(2 * kParseBufferFrames);
    std::vector<std::string> errors;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseWith(codec, lines, buffer, errors));
        // The parser's result is only a bool, so this makes the words written to the buffer count
        // as used; otherwise the compiler could drop those stores.
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK_CAPTURE(BM_ParseAllFramesText, project, Codec::Project);
BENCHMARK_CAPTURE(BM_ParseAllFramesText, reference, Codec::Reference);

void BM_ParseTextWithErrors(benchmark::State& state, Codec codec) {
    const std::vector<std::string> lines = sample::textWithErrors();
    std::vector<std::uint16_t> buffer(2 * kParseBufferFrames);
    std::vector<std::string> errors;
    for (auto _ : state) {
        // The reference parser appends to the list, so without this it would grow with the
        // iterations and the time would drift. Clearing keeps the capacity.
        errors.clear();
        benchmark::DoNotOptimize(parseWith(codec, lines, buffer, errors));
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_ParseTextWithErrors, project, Codec::Project);
BENCHMARK_CAPTURE(BM_ParseTextWithErrors, reference, Codec::Reference);

void BM_ZoneChecksum(benchmark::State& state, Codec codec) {
    const auto words = checksummedWords();
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec == Codec::Project ? zoneChecksum(words)
                                                         : reference::zoneChecksum(words));
    }
}
BENCHMARK_CAPTURE(BM_ZoneChecksum, project, Codec::Project);
BENCHMARK_CAPTURE(BM_ZoneChecksum, reference, Codec::Reference);

// The text the window shows after a zone read, from the codec alone: what a read costs end to end.
void BM_DecodeZoneText(benchmark::State& state, DecodeView view) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeZoneText(zone(), sample::kZoneFrames, 0, view));
    }
}
BENCHMARK_CAPTURE(BM_DecodeZoneText, Sentences, DecodeView::Sentences);
BENCHMARK_CAPTURE(BM_DecodeZoneText, AllFrames, DecodeView::AllFrames);

// The check that runs on every edit in the window, over a large text: ten zones in the all-frames
// view with the usual slips between them, about ten thousand lines.
void BM_CheckLargeText(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int copy = 0; copy < 10; ++copy) {
        // Both inserts run before the clock starts, so only the check itself is measured.
        lines.insert(lines.end(), allFramesText().begin(), allFramesText().end());
        const std::vector<std::string> slips = sample::textWithErrors();
        lines.insert(lines.end(), slips.begin(), slips.end());
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(checkProgramText(lines));
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_CheckLargeText);

// A comparison of times means something only when both sides produce the same output.
bool sameOutputs() {
    bool same = true;
    // Notes a difference and carries on, so one run names each comparison that failed instead of
    // stopping at the first.
    const auto check = [&same](bool equal, const char* what) {
        if (!equal) {
            std::fprintf(stderr, "codec and reference differ: %s\n", what);
            same = false;
        }
    };
    for (DecodeView view : {DecodeView::Sentences, DecodeView::AllFrames}) {
        check(decodeWith(Codec::Project, view) == decodeWith(Codec::Reference, view), "decode");
    }
    for (const std::vector<std::string>& lines : {allFramesText(), sample::textWithErrors()}) {
        // Both buffers start as zeros and are compared whole, so the filler in frames that no line
        // reached must match too, not only the parsed frames.
        std::vector<std::uint16_t> projectBuffer(2 * kParseBufferFrames);
        std::vector<std::uint16_t> referenceBuffer(2 * kParseBufferFrames);
        std::vector<std::string> projectErrors;
        std::vector<std::string> referenceErrors;
        // The && finishes both parses before the buffers and error lists are compared.
        check(parseWith(Codec::Project, lines, projectBuffer, projectErrors) ==
                      parseWith(Codec::Reference, lines, referenceBuffer, referenceErrors) &&
                  projectBuffer == referenceBuffer && projectErrors == referenceErrors,
              "parse");
    }
    check(zoneChecksum(checksummedWords()) == reference::zoneChecksum(checksummedWords()),
          "checksum");
    // One line for each frame, plus "%0" and "^". An unrecognised frame would add a line of its
    // own, so this also holds the sample to frames with known letters.
    check(allFramesText().size() == static_cast<std::size_t>(sample::kZoneFrames) + 2,
          "lines of the all-frames text");
    return same;
}

// The console report, then each codec time over its reference time: medians when the run has
// repetitions, the single measurement otherwise. CPU time, which other work on the machine
// disturbs less than wall time.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the single runs carry a count above 1 and are passed over, leaving
            // the median; without them no median exists and the one measurement is taken.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!run.error_occurred && (median || single)) {
                // The time comes in the benchmark's own unit, nanoseconds by default. Setting
                // another unit on a paired benchmark would make the "ns" headings untrue.
                record(run.run_name.str(), run.GetAdjustedCPUTime());
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %14s %14s %10s\n", "pair", "codec ns", "reference ns", "ratio");
        for (const auto& [pair, times] : times_) {
            // A side left at zero was not measured, for example when a filter chose only the other
            // one. This also keeps the division from a zero reference and leaves out names such as
            // BM_DecodeZoneText/Sentences.
            if (times.project > 0 && times.reference > 0) {
                std::printf("%-24s %14.0f %14.0f %10.2f\n", pair.c_str(), times.project,
                            times.reference, times.project / times.reference);
            }
        }
    }

  private:
    struct Pair {
        double project = 0;
        double reference = 0;
    };

    void record(const std::string& name, double time) {
        // Splits at the last slash: "BM_ZoneChecksum/project" gives the pair "BM_ZoneChecksum" and
        // the side "project". A fixed iteration count or an argument would add a further part
        // after the side and break the match.
        const std::size_t slash = name.rfind('/');
        // BM_CheckLargeText has no slash and no counterpart, so it ends here.
        if (slash == std::string::npos) {
            return;
        }
        const std::string side = name.substr(slash + 1);
        Pair& pair = times_[name.substr(0, slash)];
        if (side == "project") {
            pair.project = time;
        } else if (side == "reference") {
            pair.reference = time;
        }
    }

    // Keyed by the name without its side; the map's order makes the table alphabetical.
    std::map<std::string, Pair> times_;
};

}  // namespace
}  // namespace zmu

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, so it must come before the check for arguments
    // left over.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Runs before any timing and fails the process, so a script sees the mismatch as an exit code.
    if (!zmu::sameOutputs()) {
        return 1;
    }
    zmu::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
