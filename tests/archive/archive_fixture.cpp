// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/archive/archive_fixture.h"

#include <algorithm>
#include <cstring>

#include "codec/program_parser.h"
#include "storage/utf8_path.h"
#include "tests/support/cassette_bytes.h"

namespace zmu::test {

namespace fs = std::filesystem;

// Builds inputs for the archive tests and turns stored results into plain strings. Images come
// from a seed or from program lines, and origins are fixed apart from time, direction and PC. The
// two listing helpers reduce a folder or an archive's log to a vector of strings, so a test can
// compare two states with one equality check.
archive::ZoneImage patternZone(unsigned seed) {
    const std::vector<std::uint8_t> bytes = patternBytes(archive::kZoneImageSize, seed);
    archive::ZoneImage image{};
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return image;
}

archive::ZoneImage programZone(const std::vector<std::string>& lines) {
    std::vector<std::uint16_t> words(4096);
    std::vector<std::string> errors;
    parseProgramText(lines, words, errors);
    archive::ZoneImage image{};
    // The vector starts with 4096 words, that is 8192 bytes, and the copy takes image.size() bytes
    // in the machine's own byte order, so an image larger than the words would read past them.
    std::memcpy(image.data(), words.data(), image.size());
    return image;
}

archive::Origin origin(std::int64_t timeUtc, archive::Direction direction, const std::string& pc) {
    archive::Origin made;
    made.timeUtc = timeUtc;
    made.direction = direction;
    made.operation = direction == archive::Direction::ReadFrom ? "save" : "restore";
    made.where = "cassette";
    made.program = "zmutool";
    made.pc = pc;
    made.user = "operator";
    return made;
}

std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // The error_code form does not throw, so a folder that was never made gives an empty list.
    if (!fs::exists(folder, error)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(
                utf8FromPath(entry.path().lexically_relative(folder).generic_u8string()));
        }
    }
    // Directory iteration has no defined order; sorting makes two listings comparable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> filesUnder(const fs::path& folder, const std::string& sub) {
    return filesUnder(folder / sub);
}

std::vector<std::string> everyVersion(const archive::ProgramArchive& archive) {
    std::vector<std::string> lines;
    for (const archive::ZoneVersion& version : archive.log({})) {
        lines.push_back(std::to_string(version.origin.timeUtc) + " " + version.origin.pc + " " +
                        std::to_string(version.zone) + " " + version.contentId + " " +
                        version.name);
    }
    return lines;
}

}  // namespace zmu::test
