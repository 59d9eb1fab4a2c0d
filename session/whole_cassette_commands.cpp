// Saving the whole cassette to an image file, restoring it from one, and formatting it.
#include <algorithm>
#include <string>

#include "layout/memory_map.h"
#include "session/cassette_session.h"
#include "session/report_lines.h"
#include "storage/file_io.h"
#include "storage/image_file.h"
#include "storage/image_file_reader.h"
#include "storage/image_listing.h"
#include "storage/image_lock.h"
#include "storage/zone_image.h"

namespace zmu {

namespace {

constexpr int kWholeCassetteBlocks = kZoneCount * kZoneBlocks + kCatalogBlocks;

std::string zonesOnly(const CassetteImage& image, int zones) {
    const auto* bytes = reinterpret_cast<const char*>(image.zone(0).data());
    return std::string(bytes, static_cast<std::size_t>(zones) * kZoneImageBytes);
}

}  // namespace

CassetteSave CassetteSession::saveCassette(const std::string& path, const ZoneNames& listingNames,
                                           CommandReporter& reporter) {
    CassetteSave save;
    if (!canCreateFileAt(path)) {
        save.file = FileOutcome::CannotCreate;
        return save;
    }
    // A window that has the image open as its cassette writes it back whole on its next change,
    // which would undo this save.
    const std::optional<ImageFileLock> lock =
        ImageFileLock::take(path, "a whole-cassette save", save.problem);
    if (!lock) {
        save.file = FileOutcome::Refused;
        return save;
    }
    reporter.clearText();
    reporter.appendLine(kSaveCassetteLine);
    CommandProgress progress(reporter, kWholeCassetteBlocks);

    CassetteImage image;
    const auto keepWhatWasRead = [&](LinkStatus status) {
        save.status = failed(status);
        // The file of that name stays as it was; the zones read may help to salvage a failing
        // cassette.
        if (save.zonesRead > 0 &&
            replaceFileAtomically(path + ".partial", zonesOnly(image, save.zonesRead))) {
            save.partialPath = path + ".partial";
        }
        return save;
    };
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const LinkStatus status = link_.ReadBlocks(
            zoneFirstBlock(zone), kZoneBlocks, buffers_.transferBytes(), progress.forTransfer());
        if (status != LinkStatus::Ok) {
            return keepWhatWasRead(status);
        }
        std::copy_n(buffers_.transfer().begin(), kZoneImageWords, image.zone(zone).begin());
        save.zonesRead = zone + 1;
        reporter.appendLine(std::to_string(zone + 1));
    }
    const LinkStatus catalog = link_.ReadBlocks(kCatalogFirstBlock, kCatalogBlocks,
                                                buffers_.transferBytes(), progress.forTransfer());
    if (catalog != LinkStatus::Ok) {
        return keepWhatWasRead(catalog);
    }
    // The block read zeroed the 40 bytes after the catalog; they go into the file with it.
    std::copy_n(buffers_.transferBytes(), kCatalogAreaBytes, image.catalogArea().begin());
    if (!replaceFileAtomically(path, image.fileBytes(zmu::listingNames(listingNames)))) {
        save.file = FileOutcome::CannotWrite;
        return save;
    }
    reporter.appendLine(kCatalogDoneLine);
    return save;
}

ImageRead CassetteSession::readCassetteImage(const std::string& path) {
    ImageFileRead file = readCassetteImageFile(path);
    ImageRead read;
    read.file = file.opened() ? FileOutcome::Done : FileOutcome::CannotOpen;
    read.image = std::move(file.image);
    read.reason = imageFileProblemText(file);
    return read;
}

CassetteRestore CassetteSession::restoreCassette(const CassetteImage& image,
                                                 CommandReporter& reporter) {
    CassetteRestore restore;
    reporter.clearText();
    reporter.appendLine(kRestoreCassetteLine);
    CommandProgress progress(reporter, kWholeCassetteBlocks + kCatalogBlocks);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        std::ranges::copy(image.zone(zone), buffers_.transfer().begin());
        restore.status = link_.WriteBlocks(zoneFirstBlock(zone), kZoneBlocks,
                                           buffers_.transferBytes(), progress.forTransfer());
        if (restore.status != LinkStatus::Ok) {
            failed(restore.status);
            return restore;
        }
        reporter.appendLine(std::to_string(zone + 1));
    }
    restore.catalogReached = true;
    std::ranges::copy(image.catalogArea(), buffers_.transferBytes());
    restore.status = writeCatalogBlocks(progress.forTransfer());
    if (restore.status != LinkStatus::Ok) {
        failed(restore.status);
        restore.names = namesAfterFailedCatalog();
        return restore;
    }
    reporter.appendLine(kCatalogDoneLine);
    // The zone list shows the names now on the cassette.
    ZoneNames names;
    restore.status = failed(readCatalogBlocks(names, progress.forTransfer()));
    if (restore.status == LinkStatus::Ok) {
        restore.names = names;
    }
    return restore;
}

CassetteFormat CassetteSession::formatCassette(CommandReporter& reporter) {
    CassetteFormat format;
    reporter.clearText();
    reporter.appendLine(kFormatCassetteLine);
    CommandProgress progress(reporter, kWholeCassetteBlocks);
    assembleEmptyZoneImage(buffers_);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        format.status = link_.WriteBlocks(zoneFirstBlock(zone), kZoneBlocks,
                                          buffers_.transferBytes(), progress.forTransfer());
        if (format.status != LinkStatus::Ok) {
            // Names and catalog stay as they were: the zones after this one are untouched.
            failed(format.status);
            return format;
        }
        reporter.appendLine(std::to_string(zone + 1));
    }
    format.catalogReached = true;
    const ZoneNames empty{};
    encodeCatalog(empty, buffers_.transferBytes());
    format.status = writeCatalogBlocks(progress.forTransfer());
    if (format.status != LinkStatus::Ok) {
        failed(format.status);
        format.names = namesAfterFailedCatalog();
        return format;
    }
    format.names = empty;
    reporter.appendLine(kOkLine);
    return format;
}

}  // namespace zmu
