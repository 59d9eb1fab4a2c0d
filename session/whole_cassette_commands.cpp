// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the whole cassette to an image file, restoring it from one, and formatting it.
#include <algorithm>
#include <string>
#include <vector>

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

// Moves a whole cassette between the link and a CassetteImage, for saving, comparing, restoring
// and formatting. Every transfer goes through the session's one transfer buffer, so each zone is
// copied out of it, or into it, before the next transfer starts. Zones go first and the catalog
// last, in both directions. readWholeCassette is the shared reader: a save, a compare and the
// check after a write all use it and differ in what they do with the image and a failed status.
// This constant sizes their progress and has to match the blocks they transfer.
constexpr int kWholeCassetteBlocks = kZoneCount * kZoneBlocks + kCatalogBlocks;

// The span only borrows the image's words, so the image must outlive it.
std::span<const std::uint8_t> zoneBytes(const CassetteImage& image, int zone) {
    return {reinterpret_cast<const std::uint8_t*>(image.zone(zone).data()), kZoneImageBytes};
}

// Zones lie back to back from zone 0, so one copy from its start takes the first ones: 3 zones
// give 3 * 4096 = 12288 bytes. Neither catalog area nor listing follows.
std::string zonesOnly(const CassetteImage& image, int zones) {
    const auto* bytes = reinterpret_cast<const char*>(image.zone(0).data());
    return std::string(bytes, static_cast<std::size_t>(zones) * kZoneImageBytes);
}

// The read-back's lines: all as sent, or what is not.
void reportWriteCheck(const WriteCheck& check, CommandReporter& reporter) {
    // A clean check gives a single line; otherwise there is one line for each differing zone and
    // at most one for the catalog.
    if (check.clean()) {
        reporter.appendLine(kVerifiedLine);
        return;
    }
    std::vector<std::string> lines;
    for (const ZoneMismatch& zone : check.zones) {
        lines.push_back(std::string(kVerifyFailedPrefix) + describeZoneMismatch(zone));
    }
    if (!check.catalogBlocks.empty()) {
        lines.push_back(std::string(kVerifyFailedPrefix) + "catalog: blocks " +
                        numberRanges(check.catalogBlocks));
    }
    reporter.appendLines(std::move(lines));
}

}  // namespace

// Must agree with the transfers writeCassette makes, or its progress ends short of or past the
// total. The blocks of a verifying read-back are not in this number; writeCassette adds them
// itself.
int cassetteWriteBlocks(CassetteWriteKind kind) {
    // A restore reads the catalog back for the names it shows.
    return kWholeCassetteBlocks + (kind == CassetteWriteKind::Restore ? kCatalogBlocks : 0);
}

// Returns the link's status as it came; the callers pass it through failed(). zonesRead counts
// whole zones already copied into the image, so a failure on zone 3 leaves it at 3, for zones 0 to
// 2, and the rest of the image as the caller gave it. The caller sets zonesRead to 0 beforehand,
// since a failure on the first zone never writes it.
LinkStatus CassetteSession::readWholeCassette(CassetteImage& image, CommandProgress& progress,
                                              int& zonesRead,
                                              const std::function<void(int zone)>& zoneRead) {
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const LinkStatus status = link_.ReadBlocks(
            zoneFirstBlock(zone), kZoneBlocks, buffers_.transferBytes(), progress.forTransfer());
        if (status != LinkStatus::Ok) {
            return status;
        }
        // Copied out now because the next ReadBlocks overwrites the same buffer.
        std::copy_n(buffers_.transfer().begin(), kZoneImageWords, image.zone(zone).begin());
        zonesRead = zone + 1;
        // An empty function is allowed: the check and the compare pass {} and want no line per
        // zone.
        if (zoneRead) {
            zoneRead(zone);
        }
    }
    const LinkStatus catalog = link_.ReadBlocks(kCatalogFirstBlock, kCatalogBlocks,
                                                buffers_.transferBytes(), progress.forTransfer());
    if (catalog == LinkStatus::Ok) {
        // The block read zeroed the 40 bytes after the catalog; they go into the image with it.
        std::copy_n(buffers_.transferBytes(), kCatalogAreaBytes, image.catalogArea().begin());
    }
    return catalog;
}

// The returned status speaks for the link alone: it is Ok even when the bytes differ, so the
// caller must look at check too. After a failed read check is left unset, which tells "not
// compared" from "compared and different".
LinkStatus CassetteSession::checkWholeCassette(const CassetteImage& sent, CommandProgress& progress,
                                               CommandReporter& reporter,
                                               std::optional<WriteCheck>& check) {
    CassetteImage readBack;
    int zonesRead = 0;
    const LinkStatus status = readWholeCassette(readBack, progress, zonesRead, {});
    if (status != LinkStatus::Ok) {
        return failed(status);
    }
    WriteCheck found;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        ZoneMismatch mismatch =
            compareZoneBytes(zone, zoneBytes(sent, zone), zoneBytes(readBack, zone));
        if (!mismatch.empty()) {
            found.zones.push_back(std::move(mismatch));
        }
    }
    // Only the catalog proper is compared. The 40 bytes after it come back zeroed by the block
    // read, so an image holding anything there would otherwise be reported as badly written.
    found.catalogBlocks = differingBlocks(
        std::span<const std::uint8_t>(sent.catalogArea().data(), kCatalogBytes),
        std::span<const std::uint8_t>(readBack.catalogArea().data(), kCatalogBytes));
    reportWriteCheck(found, reporter);
    // Moved last, as the report above still reads it.
    check = std::move(found);
    return status;
}

// Everything that can refuse the save comes before the text area is cleared and the cassette is
// read, so a refusal costs no transfer and leaves the operator's text alone. The file itself is
// replaced only once the whole cassette is in memory.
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
    // The lock is held until this method returns, so it covers the long read as well as the
    // replacement of the file.
    if (!lock) {
        save.file = FileOutcome::Refused;
        return save;
    }
    reporter.clearText();
    reporter.appendLine(kSaveCassetteLine);
    CommandProgress progress(reporter, kWholeCassetteBlocks);

    CassetteImage image;
    const LinkStatus status = readWholeCassette(image, progress, save.zonesRead, [&](int zone) {
        // The operator counts zones from 1: zone 0 is shown as "1".
        reporter.appendLine(std::to_string(zone + 1));
    });
    if (status != LinkStatus::Ok) {
        save.status = failed(status);
        // The file of that name stays as it was; the zones read may help to salvage a failing
        // cassette.
        if (save.zonesRead > 0 &&
            replaceFileAtomically(path + ".partial", zonesOnly(image, save.zonesRead))) {
            save.partialPath = path + ".partial";
        }
        return save;
    }
    // The parameter hides the function of the same name, hence the zmu:: in front of it.
    if (!replaceFileAtomically(path, image.fileBytes(zmu::listingNames(listingNames)))) {
        save.file = FileOutcome::CannotWrite;
        return save;
    }
    reporter.appendLine(kCatalogDoneLine);
    // image and writtenPath are filled only after the file is in place.
    save.image = std::move(image);
    save.writtenPath = path;
    return save;
}

// Compares against a fresh read of the cassette; on a failed read diff and cassette keep their
// defaults, and zonesRead tells how far it came.
CassetteCompare CassetteSession::compareCassette(const CassetteImage& image,
                                                 CommandReporter& reporter) {
    CassetteCompare compare;
    CommandProgress progress(reporter, kWholeCassetteBlocks);
    CassetteImage cassette;
    compare.status = failed(readWholeCassette(cassette, progress, compare.zonesRead, {}));
    if (compare.status != LinkStatus::Ok) {
        return compare;
    }
    // The image is the first side, so "Emptied" means that the image holds a program where the
    // cassette holds none.
    compare.diff = compareCassettes(image, cassette);
    compare.cassette = std::move(cassette);
    return compare;
}

ImageRead CassetteSession::readCassetteImage(const std::string& path) {
    ImageFileRead file = readCassetteImageFile(path);
    ImageRead read;
    // This outcome depends on opened() alone; image and reason carry what was found in the file.
    read.file = file.opened() ? FileOutcome::Done : FileOutcome::CannotOpen;
    read.image = std::move(file.image);
    read.reason = imageFileProblemText(file);
    return read;
}

// Assembles one empty zone in the session's transfer buffer and copies it to every zone, so
// whatever the buffer held is overwritten. CassetteImage::formatted() does the same over zeroed
// buffers of its own.
CassetteImage CassetteSession::formattedImage() {
    assembleEmptyZoneImage(buffers_);
    CassetteImage image;  // its catalog area all zeros: no names
    for (int zone = 0; zone < kZoneCount; ++zone) {
        std::copy_n(buffers_.transfer().begin(), kZoneImageWords, image.zone(zone).begin());
    }
    return image;
}

// Zones are written in order and the catalog after them, and the first failure ends the command.
// What the caller may believe depends on how far it came: before catalogReached the old catalog is
// untouched, after it names says what to show.
CassetteWrite CassetteSession::writeCassette(const CassetteImage& image, CassetteWriteKind kind,
                                             CommandReporter& reporter, ReadBack readBack) {
    const bool restore = kind == CassetteWriteKind::Restore;
    CassetteWrite write;
    reporter.clearText();
    reporter.appendLine(restore ? kRestoreCassetteLine : kFormatCassetteLine);
    // Verifying reads the whole cassette once more, so a verified format counts
    // kWholeCassetteBlocks twice, and a verified restore the catalog's blocks on top.
    const int checkBlocks = readBack == ReadBack::Verify ? kWholeCassetteBlocks : 0;
    CommandProgress progress(reporter, cassetteWriteBlocks(kind) + checkBlocks);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        std::ranges::copy(image.zone(zone), buffers_.transfer().begin());
        write.status = link_.WriteBlocks(zoneFirstBlock(zone), kZoneBlocks,
                                         buffers_.transferBytes(), progress.forTransfer());
        if (write.status != LinkStatus::Ok) {
            // Names and catalog stay as they were: the zones after this one are untouched.
            failed(write.status);
            return write;
        }
        reporter.appendLine(std::to_string(zone + 1));
    }
    // Set before the transfer, so that a catalog write that fails still counts as reached.
    write.catalogReached = true;
    std::ranges::copy(image.catalogArea(), buffers_.transferBytes());
    write.status = writeCatalogBlocks(progress.forTransfer());
    if (write.status != LinkStatus::Ok) {
        failed(write.status);
        write.names = namesAfterFailedCatalog();
        return write;
    }
    if (restore) {
        reporter.appendLine(kCatalogDoneLine);
        // The zone list shows the names now on the cassette.
        ZoneNames names;
        write.status = failed(readCatalogBlocks(names, progress.forTransfer()));
        if (write.status != LinkStatus::Ok) {
            return write;
        }
        write.names = names;
    } else {
        // A format reads no catalog back; its names come from the image just sent.
        write.names = image.names();
    }
    // names is already set here, so a failed or differing read-back still leaves the caller the
    // names to show.
    if (readBack == ReadBack::Verify) {
        write.status = checkWholeCassette(image, progress, reporter, write.check);
    }
    // "O.K." only for a cassette found as it was written.
    if (!restore && write.status == LinkStatus::Ok && (!write.check || write.check->clean())) {
        reporter.appendLine(kOkLine);
    }
    return write;
}

}  // namespace zmu
