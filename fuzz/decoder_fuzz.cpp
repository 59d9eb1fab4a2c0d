// SPDX-License-Identifier: GPL-3.0-or-later
// The zone decoder on any words, any frame count and any slot; decoding a zone and parsing the
// text gives back its frames.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codec/program_diagnostics.h"
#include "codec/program_parser.h"
#include "codec/sentence_view_check.h"
#include "codec/zone_decoder.h"
#include "fuzz/fuzz_check.h"

namespace {

using zmu::fuzz::check;

constexpr int kZoneFrames = 1000;
// Input: frame count (2 bytes, signed), slot (1 byte, signed), then the words, low byte first.
constexpr std::size_t kHeaderBytes = 3;

void checkLines(const std::vector<std::string>& lines, const std::string& text) {
    check(lines.size() >= 2 && lines.front() == "%0" && lines.back() == "^",
          "the text starts with %0 and ends with ^");
    std::string joined;
    for (const std::string& line : lines) {
        for (const char c : line) {
            check(c >= 0x20 && c < 0x7F, "every character is printable ASCII");
        }
        joined += line + "\r\n";
    }
    check(joined == text, "the joined text is the lines with CR LF after each");
}

void checkRoundTrip(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint16_t> zone(2 * kZoneFrames);
    for (int i = 0; i < kZoneFrames; ++i) {
        zmu::Frame frame = zmu::kEmptyFrame;
        if (static_cast<std::size_t>(2 * i + 1) < words.size()) {
            frame = zmu::fuzz::faithfulFrame(zmu::Frame{words[2 * i], words[2 * i + 1]});
        }
        zone[2 * i] = frame.control;
        zone[2 * i + 1] = frame.value;
    }
    const std::vector<std::string> lines =
        zmu::decodeZone(zone, kZoneFrames, 0, zmu::DecodeView::AllFrames);
    std::vector<std::uint16_t> parsed(2 * zmu::kParseBufferFrames);
    std::vector<std::string> errors;
    check(zmu::parseProgramText(lines, parsed, errors), "the decoded text parses without errors");
    check(std::equal(zone.begin(), zone.end(), parsed.begin()),
          "parsing the decoded text gives back every frame");
    check(zmu::checkProgramText(lines).empty(), "the all-frames text has no warning");

    // The sentence view gives its frames back, or its read names the first that changes, and
    // the check warns about that note alone.
    std::vector<std::string> sentences =
        zmu::decodeZone(zone, kZoneFrames, 0, zmu::DecodeView::Sentences);
    errors.clear();
    check(zmu::parseProgramText(sentences, parsed, errors), "the sentence view parses");
    const std::vector<int> changed = zmu::framesSentenceViewChanges(zone, kZoneFrames);
    const bool same = std::equal(zone.begin(), zone.end(), parsed.begin());
    check(changed.empty() == same, "the note is there exactly when frames change");
    if (!changed.empty()) {
        const int first = changed.front();
        check(parsed[2 * first] != zone[2 * first] || parsed[2 * first + 1] != zone[2 * first + 1],
              "the first frame the note names changes");
        sentences.insert(sentences.begin() + 1, zmu::sentenceViewNote(changed));
    }
    const std::vector<zmu::ProgramDiagnostic> found = zmu::checkProgramText(sentences);
    check(found.size() == (changed.empty() ? 0u : 1u) &&
              (found.empty() || found[0].reason == zmu::DiagnosticReason::SentenceViewInexact),
          "the sentence view warns only through its note");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes) {
        return 0;
    }
    std::int16_t frameCount = 0;
    std::memcpy(&frameCount, data, 2);
    const auto slot = static_cast<std::int8_t>(data[2]);
    // Exactly as many words as given, so that a read past them is caught.
    std::vector<std::uint16_t> words((size - kHeaderBytes) / 2);
    if (!words.empty()) {  // an empty vector's data() may be null, which memcpy must not get
        std::memcpy(words.data(), data + kHeaderBytes, words.size() * 2);
    }

    for (const zmu::DecodeView view : {zmu::DecodeView::Sentences, zmu::DecodeView::AllFrames}) {
        checkLines(zmu::decodeZone(words, frameCount, slot, view),
                   zmu::decodeZoneText(words, frameCount, slot, view));
    }
    checkRoundTrip(words);
    return 0;
}
