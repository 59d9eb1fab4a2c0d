// SPDX-License-Identifier: GPL-3.0-or-later
// Loading program text from a file and checking it, and saving the text to a file.
#include <utility>

#include "codec/program_parse.h"
#include "codec/program_parser.h"
#include "session/cassette_session.h"
#include "session/report_lines.h"
#include "storage/file_io.h"
#include "storage/text_file.h"

namespace zmu {

TextLoad CassetteSession::loadProgramFile(const std::string& path, CommandReporter& reporter) {
    TextLoad load;
    const ProgramTextFile file = readProgramTextFile(path);
    if (file.problem == TextFileProblem::CannotRead) {
        reporter.clearText();
        load.file = FileOutcome::CannotOpen;
        return load;
    }
    if (file.problem != TextFileProblem::None) {
        // A binary file would load as an empty or garbled text: the operator is told instead.
        load.file = FileOutcome::Refused;
        load.problem = textFileProblemText(file);
        return load;
    }
    reporter.clearText();
    std::vector<std::string> lines = splitTextLines(file.bytes);
    reporter.appendLines(lines);
    ProgramParse parse = parseProgram(lines, buffers_.parse());
    // The marks made before a bad frame number still belong in the text.
    if (!parse.errorLines.empty()) {
        reporter.appendLines(std::move(parse.errorLines));
    }
    if (parse.conversionError) {
        throw ConversionError(*parse.conversionError);
    }
    load.parsed = parse.parsed;
    if (!load.parsed) {
        reporter.appendLine(kLoadFailedLine);
    }
    return load;
}

FileOutcome CassetteSession::saveProgramFile(const std::string& path, const std::string& text) {
    if (!canCreateFileAt(path)) {
        return FileOutcome::CannotCreate;
    }
    // The file of that name stays as it was unless all of the text reached the disk.
    return replaceFileAtomically(path, text) ? FileOutcome::Done : FileOutcome::CannotWrite;
}

}  // namespace zmu
