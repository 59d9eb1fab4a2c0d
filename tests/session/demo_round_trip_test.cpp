// SPDX-License-Identifier: GPL-3.0-or-later
// Every program of the demo cassette: no warning on the text as stored, and its zone read in
// either view and written back gives the same frames, or the sentence view says which it cannot.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "codec/program_diagnostics.h"
#include "codec/program_parser.h"
#include "codec/sentence_view_check.h"
#include "codec/zone_decoder.h"
#include "layout/memory_map.h"
#include "session/demo_cassette.h"

namespace zmu {
namespace {

using Words = std::vector<std::uint16_t>;

Words zoneFrames(const std::vector<std::string>& lines) {
    Words buffer(2 * kParseBufferFrames);
    std::vector<std::string> errors;
    EXPECT_TRUE(parseProgramText(lines, buffer, errors));
    buffer.resize(2 * kZoneFrames);
    return buffer;
}

TEST(DemoCassette, EveryProgramGivesNoWarning) {
    for (const SampleProgram& program : samplePrograms()) {
        SCOPED_TRACE(cp1251::toUtf8(program.name));
        for (const ProgramDiagnostic& d : checkProgramText(program.lines)) {
            ADD_FAILURE() << "line " << d.line + 1 << ", column " << d.column + 1 << ": "
                          << cp1251::toUtf8(diagnosticMessage(d));
        }
    }
}

TEST(DemoCassette, EveryZoneReadInEitherViewWritesBackTheSameFrames) {
    for (const SampleProgram& program : samplePrograms()) {
        SCOPED_TRACE(cp1251::toUtf8(program.name));
        const Words zone = zoneFrames(program.lines);
        EXPECT_EQ(zoneFrames(decodeZone(zone, kZoneFrames, 0, DecodeView::AllFrames)), zone);
        const Words back = zoneFrames(decodeZone(zone, kZoneFrames, 0, DecodeView::Sentences));
        const std::vector<int> changed = framesSentenceViewChanges(zone, kZoneFrames);
        std::vector<int> differing;
        for (int i = 0; i < kZoneFrames; ++i) {
            const auto at = 2 * static_cast<std::size_t>(i);
            if (back[at] != zone[at] || back[at + 1] != zone[at + 1]) {
                differing.push_back(i);
            }
        }
        EXPECT_EQ(differing, changed);
    }
}

}  // namespace
}  // namespace zmu
