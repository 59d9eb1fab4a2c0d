// Loading program text from a file and checking it, and saving the text to a file.
#include <utility>

#include "session/cassette_session.h"
#include "session/file_target.h"
#include "session/report_lines.h"
#include "storage/file_io.h"
#include "storage/text_file.h"

namespace zmu {

TextLoad CassetteSession::loadProgramFile(const std::string& path, CommandReporter& reporter) {
    TextLoad load;
    reporter.clearText();
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        load.file = FileOutcome::CannotOpen;
        return load;
    }
    std::vector<std::string> lines = splitTextLines(*bytes);
    reporter.appendLines(lines);
    load.parsed = ParseProgramText(lines, reporter);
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
