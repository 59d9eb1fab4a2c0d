// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <filesystem>

#include "codec/cp1251.h"
#include "codec/program_diagnostics.h"
#include "codec/program_parse.h"
#include "session/report_lines.h"
#include "storage/buffers.h"
#include "storage/image_listing.h"
#include "storage/image_lock.h"
#include "storage/text_file.h"
#include "storage/utf8_path.h"
#include "storage/zone_image.h"
#include "storage/zone_name.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/zone_label.h"
#include "tools/zmutool/zone_name_argument.h"

namespace zmu::tool {

namespace {

// How much of the bytes that would be lost a message shows.
constexpr std::size_t kShownBytes = 24;

// What rewriting the image would drop: the bytes after its data and listing.
std::string lostBytesText(std::string_view imageBytes, std::size_t keptBytes) {
    const std::size_t count = imageBytes.size() - keptBytes;
    const std::string_view start = imageBytes.substr(keptBytes, kShownBytes);
    return std::to_string(count) + " bytes from offset " + std::to_string(keptBytes) +
           " that are not part of an image (another image or notes appended?), starting " +
           tool::quoted(cp1251::toUtf8(escapeControlCharacters(start))) +
           (count > start.size() ? "..." : "");
}

}  // namespace

int runPut(const Args& args, Io io) {
    int exitCode = kExitOk;
    const OptionSpec known{{"--force", "-f"}, {"--name"}};
    const auto parsed = commandArguments("put", args, known, 3, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const bool force = parsed->has("--force") || parsed->has("-f");
    const std::string& imagePath = parsed->positional[0];
    const std::string& textPath = parsed->positional[2];
    const std::optional<int> zone = zoneArgument("put", parsed->positional[1], io);
    if (!zone) {
        return kExitUsageOrFile;
    }
    const std::optional<std::string> name = zoneName(*parsed, textPath, io);
    if (!name) {
        return kExitUsageOrFile;
    }

    if (isStandardStream(imagePath)) {
        return reportError(io, kExitUsageOrFile, imagePath,
                           "put rewrites an image file in place; standard input is none (use "
                           "a file, or '-' for the program text)");
    }
    std::error_code ec;
    const auto imageType = std::filesystem::status(pathFromUtf8(imagePath), ec).type();
    if (imageType != std::filesystem::file_type::regular &&
        imageType != std::filesystem::file_type::not_found &&
        imageType != std::filesystem::file_type::directory) {
        return reportError(io, kExitUsageOrFile, imagePath,
                           "is not a regular file; put rewrites an image file in place");
    }
    // A window that has the image open writes it back whole on its next change.
    std::optional<ImageFileLock> lock;
    if (imageType == std::filesystem::file_type::regular) {
        std::string whyNot;
        lock = ImageFileLock::take(imagePath, "zmutool put", whyNot);
        if (!lock) {
            return reportError(io, kExitUsageOrFile, imagePath, whyNot + "; left as it is");
        }
    }
    std::optional<ImageFileRead> read = readImageFile(imagePath, io);
    if (!read) {
        return kExitUsageOrFile;
    }
    CassetteImage& image = *read->image;
    const std::string& imageBytes = read->bytes;
    // The file is rewritten whole: anything after the data other than a listing would be lost.
    const std::size_t keptBytes = read->otherBytesStart;
    if (keptBytes < imageBytes.size()) {
        if (!force) {
            return reportError(io, kExitUsageOrFile, imagePath,
                               "holds " + lostBytesText(imageBytes, keptBytes) +
                                   "; rewriting it would lose them, so it is left as it is "
                                   "(--force writes the zone all the same)");
        }
        reportWarning(io, imagePath, "drops " + lostBytesText(imageBytes, keptBytes));
    }
    const std::optional<std::string> text = readProgramFile(textPath, io);
    if (!text) {
        return kExitUsageOrFile;
    }

    Buffers buffers;
    const std::vector<std::string> lines = splitTextLines(*text);
    const ProgramParse check = parseProgram(lines, buffers.parse());
    for (const std::string& line : check.errorLines) {
        io.out << cp1251::toUtf8(line) << '\n';
    }
    const std::vector<ProgramDiagnostic> diagnostics = checkProgramText(lines);
    writeProgramDiagnostics(textPath, diagnostics, io);
    if (check.conversionError) {
        return reportError(
            io, kExitDataFault, inputName(textPath),
            cp1251::toUtf8(*check.conversionError) + "; " + imagePath + " left as it is");
    }
    if (!check.parsed) {
        io.out << kSaveNotPossibleLine << '\n';
        return reportError(io, kExitDataFault, inputName(textPath),
                           "the program text does not parse; " + imagePath + " left as it is");
    }

    // Text that parses, but surely not as meant, goes to the cassette only when asked for.
    const std::vector<WarningCount> warnings = countWarnings(diagnostics);
    if (!warnings.empty() && !force) {
        return reportError(io, kExitDataFault, textPath,
                           "has " + warningSummary(warnings) + "; " + imagePath +
                               " left as it is (--force writes the zone all the same)");
    }

    const auto zoneWords = image.zone(*zone);
    const auto* zoneBytes = reinterpret_cast<const std::uint8_t*>(zoneWords.data());
    assembleZoneImage(buffers);
    keepZoneOwnWords(buffers,
                     std::span<const std::uint8_t, kBlockBytes>(
                         zoneBytes + std::size_t{kZoneLastBlock} * kBlockBytes, kBlockBytes));
    std::copy_n(buffers.transfer().begin(), kZoneImageWords, zoneWords.begin());

    warnAboutName(*name, io);
    ZoneNames names = image.names();
    names[static_cast<std::size_t>(*zone)] = *name;
    image.setNames(names);

    // The listing shows what the catalog now holds, as a save after reading the catalog would.
    return writeOutputFile(imagePath, image.fileBytes(listingNames(image.names())), io)
               ? kExitOk
               : kExitUsageOrFile;
}

}  // namespace zmu::tool
