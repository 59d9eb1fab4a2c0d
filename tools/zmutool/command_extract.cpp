// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/text_lines.h"
#include "codec/zone_program_text.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

// Decodes one zone of an image file to text, on standard output or in the file named by -o or
// --output. The label and the output path are checked before the image is read, and the output is
// written only after the zone is known to be held. A partial backup can still yield its zone, but
// the exit status then reports the backup as incomplete.
int runExtract(const Args& args, Io io) {
    int exitCode = kExitOk;
    const OptionSpec known{{"--all-frames"}, {"-o", "--output"}};
    const auto parsed = commandArguments("extract", args, known, 2, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& imagePath = parsed->positional[0];
    const std::optional<int> zone = zoneArgument("extract", parsed->positional[1], io);
    if (!zone) {
        return kExitUsageOrFile;
    }
    std::optional<std::string> outputPath = parsed->value("-o");
    if (!outputPath) {
        outputPath = parsed->value("--output");
    }
    // Compared as files, before anything is opened for writing: the text would otherwise replace
    // the very image it came from.
    if (outputPath && sameFile(*outputPath, imagePath)) {
        return reportError(io, kExitUsageOrFile, *outputPath,
                           "is the image itself; it is not overwritten with text");
    }
    const std::optional<ImageFileRead> read = readImageZones(imagePath, io);
    if (!read) {
        return kExitUsageOrFile;
    }
    // Zones count from 0, so with 10 zones held the last usable index is 9, and index 10 is
    // refused here.
    if (*zone >= read->zonesHeld) {
        return reportError(io, kExitUsageOrFile, inputName(imagePath),
                           "zone " + labelOfZone(*zone) + " is missing from the partial backup");
    }
    const CassetteImage& image = *read->image;
    const DecodeView view =
        parsed->has("--all-frames") ? DecodeView::AllFrames : DecodeView::Sentences;
    const std::string text = joinTextLines(zoneProgramText(image.zone(*zone), view));
    if (!writeOutputFile(outputPath.value_or(std::string(kStandardStream)), text, io)) {
        return kExitUsageOrFile;
    }
    // The text has been written by now; the status only warns a script that the image was
    // incomplete.
    return read->zonesHeld < kZoneCount ? kExitDataFault : kExitOk;
}

}  // namespace zmu::tool
