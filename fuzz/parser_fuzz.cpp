// SPDX-License-Identifier: GPL-3.0-or-later
// The program text parser on any file: it writes only its buffer, reports each line at most once,
// and what it parsed comes back the same through the decoder. The checker on the same lines never
// fails, marks only bytes of the line it names, and its reading changes nothing of the parse.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/program_diagnostics.h"
#include "codec/program_parser.h"
#include "codec/zone_decoder.h"
#include "fuzz/fuzz_check.h"
#include "storage/text_file.h"

namespace {

using zmu::fuzz::check;

// Frames in one zone. Each frame takes two buffer words, so the zone fills words 0 to 1999 and the
// rest of the buffer lies past it.
constexpr std::size_t kZoneFrames = 1000;
constexpr std::size_t kBufferWords = 2 * zmu::kParseBufferFrames;

// Runs each of the zone's frames through faithfulFrame and stops at the first one that comes back
// different. checkParse uses the answer to decide whether the decode and parse round trip can be
// expected to be exact.
bool faithful(const std::vector<std::uint16_t>& buffer) {
    for (std::size_t i = 0; i < kZoneFrames; ++i) {
        const zmu::Frame frame{buffer[2 * i], buffer[2 * i + 1]};
        if (!(zmu::fuzz::faithfulFrame(frame) == frame)) {
            return false;
        }
    }
    return true;
}

void checkParse(const std::vector<std::string>& lines) {
    // Exactly the parse buffer's size, so that a write past it is caught.
    std::vector<std::uint16_t> buffer(kBufferWords, 0x5A5A);
    std::vector<std::string> errors;
    bool ok = false;
    try {
        ok = zmu::parseProgramText(lines, buffer, errors);
    } catch (const zmu::ConversionError& error) {
        const std::string_view message = error.what();
        // The parse ended early and has no result, so only the message and the error lines
        // gathered before the throw are checked. The buffer is not looked at.
        check(message.starts_with("'0") && message.ends_with("' is not a valid integer value"),
              "a bad frame number gives the conversion message");
        check(errors.size() <= lines.size(), "at most one error line per line");
        return;
    }
    check(ok == errors.empty(), "the result is true exactly when no error line was produced");
    check(errors.size() <= lines.size(), "at most one error line per line");
    for (const std::string& line : errors) {
        check(line.starts_with("%???? "), "an error line starts with %????");
    }
    // Starts at word 2000, the first past the zone. The fill value 0x5A5A is neither 0x8000 nor 0,
    // so this passes only if the parser itself set these frames to that pair.
    for (std::size_t i = 2 * kZoneFrames; i < kBufferWords; i += 2) {
        check(buffer[i] == 0x8000 && buffer[i + 1] == 0, "no frame is written past the zone");
    }
    // Decoding what was parsed and parsing that again gives the same frames.
    if (ok && faithful(buffer)) {
        const std::vector<std::string> decoded =
            zmu::decodeZone(buffer, kZoneFrames, 0, zmu::DecodeView::AllFrames);
        // Starts out as zeros where the first buffer started as 0x5A5A. Equality over the whole
        // buffer therefore also shows that the result does not depend on what the buffer held
        // before the parse.
        std::vector<std::uint16_t> again(kBufferWords);
        std::vector<std::string> againErrors;
        check(zmu::parseProgramText(decoded, again, againErrors), "the decoded text parses");
        check(again == buffer, "decode then parse gives back the frames");
    }
}

void checkDiagnostics(const std::vector<std::string>& lines) {
    const std::vector<zmu::ProgramDiagnostic> found = zmu::checkProgramText(lines);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const zmu::ProgramDiagnostic& d = found[i];
        check(d.line < lines.size(), "a diagnostic names a line of the text");
        const std::string& line = lines[d.line];
        // The column is tested before the subtraction, which would wrap around for a column past
        // the end. In a line of 10 bytes, a mark at column 7 may be 1 to 3 bytes long.
        check(d.length >= 1 && d.column < line.size() && d.length <= line.size() - d.column,
              "a diagnostic marks bytes inside its line");
        // The subject may be shorter than the mark, so only its own length is compared, from the
        // marked column on.
        check(d.subject.size() <= d.length &&
                  line.compare(d.column, d.subject.size(), d.subject) == 0,
              "a diagnostic's subject is the text it marks");
        check(!zmu::diagnosticMessage(d).empty(), "every diagnostic has a message");
        if (i > 0) {
            const zmu::ProgramDiagnostic& before = found[i - 1];
            // Two diagnostics may share a position; only a step backwards fails.
            check(before.line < d.line || (before.line == d.line && before.column <= d.column),
                  "diagnostics come in order of line and column");
        }
    }

    // Asking for reasons leaves the parse as it is, and every error line has its reason.
    std::vector<std::uint16_t> plain(kBufferWords);
    std::vector<std::uint16_t> observed(kBufferWords);
    std::vector<std::string> plainErrors;
    std::vector<std::string> observedErrors;
    std::vector<zmu::ProgramDiagnostic> reasons;
    bool plainOk = false;
    try {
        plainOk = zmu::parseProgramText(lines, plain, plainErrors);
    } catch (const zmu::ConversionError&) {
        return;
    }
    // Called outside the try block: the same lines have just been parsed without a throw, so a
    // ConversionError here is a difference between the two parses and ends the run as an uncaught
    // exception.
    const bool observedOk = zmu::parseProgramText(lines, observed, observedErrors, reasons);
    check(observedOk == plainOk && observed == plain && observedErrors == plainErrors,
          "the parse with reasons is the parse without them");
    std::vector<bool> explained(lines.size());
    for (const zmu::ProgramDiagnostic& d : reasons) {
        explained[d.line] = explained[d.line] || d.severity == zmu::DiagnosticSeverity::Error;
    }
    check(static_cast<std::size_t>(std::count(explained.begin(), explained.end(), true)) ==
              plainErrors.size(),
          "each error line has its reasons and each reason its error line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = zmu::splitTextLines(bytes);
    std::size_t total = 0;
    for (const std::string& line : lines) {
        total += line.size();
        // The explicit length 3 keeps the zero byte in the searched set; built from the literal
        // alone, the view would end before it.
        check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
              "a split line holds no line end and no zero byte");
    }
    check(total <= size, "the lines hold no more than the file");
    checkParse(lines);
    checkDiagnostics(lines);
    return 0;
}
