// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "codec/cp1251.h"
#include "link/clock.h"
#include "session/cassette_controller.h"
#include "session/offline_cassette.h"
#include "storage/image_file_store.h"
#include "storage/utf8_path.h"
#include "storage/zone_name.h"
#include "tools/zmutool/archive_choice.h"
#include "tools/zmutool/command_support.h"
#include "tools/zmutool/device_reporter.h"
#include "tools/zmutool/exit_codes.h"
#include "tools/zmutool/files.h"
#include "tools/zmutool/zone_name_argument.h"
#include "tools/zmutool/zone_write.h"

namespace zmu::tool {

namespace {

// How much of the bytes that would be lost a message shows.
constexpr std::size_t kShownBytes = 24;

// What rewriting the image would drop: the bytes after its data and listing.
std::string lostBytesText(std::string_view trailer, std::size_t keptBytes) {
    const std::size_t count = trailer.size();
    const std::string_view start = trailer.substr(0, kShownBytes);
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
    // Locked before it is read: a window that has the image open writes it back whole on its
    // next change, and would lose the zone.
    std::string problem;
    std::optional<ImageFileStore> opened = ImageFileStore::open(imagePath, "zmutool put", problem);
    if (!opened) {
        if (!readImageFile(imagePath, io)) {
            return kExitUsageOrFile;  // not an image: said as every command says it
        }
        return reportError(io, kExitUsageOrFile, imagePath, problem + "; left as it is");
    }
    if (opened->readOnly()) {
        return reportError(io, kExitUsageOrFile, imagePath,
                           "cannot be rewritten: " + opened->readOnlyReason() + "; left as it is");
    }
    // The listing is written anew: anything after it other than a listing would end up behind
    // the new one.
    if (const std::string& trailer = opened->trailer(); !trailer.empty()) {
        const std::size_t fileSize =
            static_cast<std::size_t>(std::filesystem::file_size(pathFromUtf8(opened->path())));
        const std::string lost = lostBytesText(trailer, fileSize - trailer.size());
        if (!force) {
            return reportError(io, kExitUsageOrFile, imagePath,
                               "holds " + lost +
                                   "; rewriting it would lose them, so it is left as it is "
                                   "(--force writes the zone all the same)");
        }
        reportWarning(io, imagePath, "drops " + lost);
        opened->dropTrailer();
    }
    const std::optional<std::string> text = readProgramFile(textPath, io);
    if (!text) {
        return kExitUsageOrFile;
    }

    // The image is a cassette behind an adapter, written as the window and device write write
    // one; reading it back would only read the memory it was written to.
    ImageFileAdapter adapter(std::make_shared<ImageFileStore>(std::move(*opened)));
    SteadyLinkClock clock;
    CassetteController controller(adapter, clock);
    controller.setZoneWriteReadBack(ReadBack::No);
    const std::unique_ptr<ArchiveRecorder> recorder = archiveRecorderFor(io);
    controller.setArchiveRecorder(recorder.get(), absolutePath(imagePath));
    DeviceReporter reporter(nullptr, io);
    if (!controller.openAdapter().cassetteReady() ||
        controller.readCatalog(reporter).status != LinkStatus::Ok) {
        throw std::logic_error("an image file's cassette is always ready");
    }
    return writeZoneText(controller, reporter, {*zone, textPath, *text, *name, force}, io);
}

}  // namespace zmu::tool
