#include <algorithm>

#include "codec/cp1251.h"
#include "storage/buffers.h"
#include "storage/zone_image.h"
#include "storage/zone_name.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/program_check.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

namespace {

// What the zone write appends when the text does not parse.
constexpr std::string_view kSaveNotPossibleLine = "%SAVE is not possible!!!";

void warnAboutName(const std::string& name, Io io) {
    if (name.size() > kCatalogNameBytes) {
        reportWarning(io, "",
                      "the name " + quoted(cp1251::toUtf8(name)) + " is longer than 30 bytes; " +
                          "the catalog keeps " +
                          quoted(cp1251::toUtf8(name.substr(0, kCatalogNameBytes))));
    }
    if (name.find('\x1A') != std::string::npos) {
        reportWarning(io, "",
                      "the name holds characters that Windows-1251 lacks; "
                      "each is stored as the byte 0x1A");
    }
}

}  // namespace

int runPut(const Args& args, Io io) {
    int exitCode = kExitOk;
    const OptionSpec known{{}, {"--name"}};
    const auto parsed = commandArguments("put", args, known, 3, io, exitCode);
    if (!parsed) {
        return exitCode;
    }
    const std::string& imagePath = parsed->positional[0];
    const std::string& textPath = parsed->positional[2];
    const std::optional<int> zone = zoneArgument("put", parsed->positional[1], io);
    if (!zone) {
        return kExitUsageOrFile;
    }

    std::string imageBytes;
    std::optional<CassetteImage> image = readImageFile(imagePath, io, &imageBytes);
    if (!image) {
        return kExitUsageOrFile;
    }
    // The file is rewritten whole: anything after the data other than our listing would be lost.
    if (!hasOnlyListingAfterData(imageBytes)) {
        return reportError(
            io, kExitUsageOrFile, imagePath,
            "not a cassette image: unexpected data after the catalog; left as it is");
    }
    const std::optional<std::string> text = readInputFile(textPath, io);
    if (!text) {
        return kExitUsageOrFile;
    }

    Buffers buffers;
    const ProgramCheck check = checkProgramText(*text, buffers.parse());
    for (const std::string& line : check.errorLines) {
        io.out << cp1251::toUtf8(line) << '\n';
    }
    if (check.conversionError) {
        return reportError(
            io, kExitDataFault, textPath,
            cp1251::toUtf8(*check.conversionError) + "; " + imagePath + " left as it is");
    }
    if (!check.parsed) {
        io.out << kSaveNotPossibleLine << '\n';
        return reportError(io, kExitDataFault, textPath,
                           "the program text does not parse; " + imagePath + " left as it is");
    }

    // The zone's own words stand in the transfer buffer, as after reading the zone.
    const auto zoneWords = image->zone(*zone);
    std::copy(zoneWords.begin(), zoneWords.end(), buffers.transfer().begin());
    assembleZoneImage(buffers);
    std::copy_n(buffers.transfer().begin(), kZoneImageWords, zoneWords.begin());

    const std::optional<std::string> givenName = parsed->value("--name");
    const std::string name =
        givenName ? cp1251::fromUtf8(*givenName) : zoneNameFromFileName(cp1251::fromUtf8(textPath));
    warnAboutName(name, io);
    ZoneNames names = image->names();
    names[static_cast<std::size_t>(*zone)] = name;
    image->setNames(names);

    // The listing shows what the catalog now holds, as a save after reading the catalog would.
    return writeOutputFile(imagePath, image->fileBytes(), io) ? kExitOk : kExitUsageOrFile;
}

}  // namespace zmu::tool
