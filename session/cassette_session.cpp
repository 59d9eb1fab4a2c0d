// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/cassette_session.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "layout/memory_map.h"
#include "session/report_lines.h"
#include "session/zone_text.h"
#include "storage/zone_image.h"

namespace zmu {

// Carries out the catalog and single-zone commands as block transfers through one transfer buffer,
// passing each final status through failed(). A zone write runs in steps: judgeProgramText fills
// the parse buffer, assembleZoneWrite turns it into an image, writeZoneImage sends it,
// verifyZoneWrite reads it back and finishZoneWrite stores the names. The image travels between
// steps in the caller's storage, because each later transfer overwrites the transfer buffer.
CassetteSession::CassetteSession(HidBackend& hid, LinkClock& clock) : link_(hid, clock) {}

// Returns the status unchanged, Ok included, so it can wrap a link call directly. Statuses other
// than these two leave the handle open.
LinkStatus CassetteSession::failed(LinkStatus status) {
    if (status == LinkStatus::NoDevice || status == LinkStatus::LinkFailure) {
        link_.CloseDevice();
    }
    return status;
}

// --- The catalog ---------------------------------------------------------------------------------

LinkStatus CassetteSession::writeCatalogBlocks(const BlockProgress& progress) {
    return link_.WriteBlocks(kCatalogFirstBlock, kCatalogBlocks, buffers_.transferBytes(),
                             progress);
}

// Hands back the raw status, which both callers pass through failed(). After a failed read, names
// keeps what the caller had in it.
LinkStatus CassetteSession::readCatalogBlocks(ZoneNames& names, const BlockProgress& progress) {
    const LinkStatus status =
        link_.ReadBlocks(kCatalogFirstBlock, kCatalogBlocks, buffers_.transferBytes(), progress);
    if (status == LinkStatus::Ok) {
        names = decodeCatalog(buffers_.transferBytes());
    }
    return status;
}

CatalogRead CassetteSession::ReadCatalog(CommandReporter& reporter) {
    CommandProgress progress(reporter, kCatalogBlocks);
    CatalogRead read;
    read.status = failed(readCatalogBlocks(read.names, progress.forTransfer()));
    return read;
}

LinkStatus CassetteSession::WriteCatalog(const ZoneNames& names, CommandReporter& reporter) {
    CommandProgress progress(reporter, kCatalogBlocks);
    // Encoding replaces whatever an earlier read left in the transfer buffer, even if the write
    // then fails.
    encodeCatalog(names, buffers_.transferBytes());
    return failed(writeCatalogBlocks(progress.forTransfer()));
}

std::optional<ZoneNames> CassetteSession::namesAfterFailedCatalog() {
    // A link lost during the catalog write was already closed by failed(), so no read is tried;
    // after other failures the handle is still open.
    if (!link_.hasDevice()) {
        return std::nullopt;
    }
    ZoneNames names;
    if (failed(readCatalogBlocks(names, {})) != LinkStatus::Ok) {
        return std::nullopt;
    }
    return names;
}

// --- Zone commands -------------------------------------------------------------------------------

LinkStatus CassetteSession::readZone(int zone, DecodeView view, CommandReporter& reporter) {
    CommandProgress progress(reporter, kZoneBlocks);
    const LinkStatus status = link_.ReadBlocks(zoneFirstBlock(zone), kZoneBlocks,
                                               buffers_.transferBytes(), progress.forTransfer());
    if (status != LinkStatus::Ok) {
        return failed(status);
    }
    // Cleared only after a complete read, so a failed one leaves the operator's text in place.
    reporter.clearText();
    reporter.appendLines(zoneReadLines(buffers_.run(), view));
    return status;
}

ProgramVerdict CassetteSession::judgeProgramText(const std::vector<std::string>& programLines) {
    // The zmu:: is needed: unqualified, the name would find this one-argument member instead of
    // the free function.
    return zmu::judgeProgramText(programLines, buffers_.parse());
}

LinkStatus CassetteSession::assembleZoneWrite(int zone, std::vector<std::uint8_t>& image,
                                              CommandReporter& reporter) {
    CommandProgress progress(reporter, 1);
    // The words the write keeps come from the zone itself, not from whatever the transfer buffer
    // held last (another zone, or the zeros a catalog read leaves).
    const LinkStatus status =
        failed(link_.ReadBlocks(zoneFirstBlock(zone) + kZoneLastBlock, 1, buffers_.transferBytes(),
                                progress.forTransfer()));
    if (status != LinkStatus::Ok) {
        return status;
    }
    // The block was read to the start of the transfer buffer, where the assembly builds the image,
    // so it is copied aside first and its words are put back afterwards.
    std::array<std::uint8_t, kBlockBytes> lastBlock;
    std::copy_n(buffers_.transferBytes(), kBlockBytes, lastBlock.begin());
    assembleZoneImage(buffers_);
    keepZoneOwnWords(buffers_, lastBlock);
    image.assign(buffers_.transferBytes(), buffers_.transferBytes() + kZoneImageBytes);
    return status;
}

LinkStatus CassetteSession::writeZoneImage(int zone, std::span<const std::uint8_t> image,
                                           CommandReporter& reporter) {
    // Checked before the buffer or the device is touched; a shorter image would leave older buffer
    // bytes in the zone's area.
    if (image.size() != kZoneImageBytes) {
        throw std::invalid_argument("a zone image is " + std::to_string(kZoneImageBytes) +
                                    " bytes");
    }
    CommandProgress progress(reporter, kZoneBlocks);
    std::copy(image.begin(), image.end(), buffers_.transferBytes());
    return failed(link_.WriteBlocks(zoneFirstBlock(zone), kZoneBlocks, buffers_.transferBytes(),
                                    progress.forTransfer()));
}

LinkStatus CassetteSession::finishZoneWrite(const ZoneNames& names, CommandReporter& reporter) {
    // WriteCatalog has already applied failed(), so the status is returned as it is.
    const LinkStatus status = WriteCatalog(names, reporter);
    // A catalog that was not written is a failure, not "O.K.".
    if (status == LinkStatus::Ok) {
        reporter.appendLine(kOkLine);
    }
    return status;
}

ZoneVerify CassetteSession::verifyZoneWrite(int zone, std::span<const std::uint8_t> sent,
                                            CommandReporter& reporter) {
    CommandProgress progress(reporter, kZoneBlocks);
    ZoneVerify verify;
    // The read overwrites the transfer buffer, so sent must not point into it, or the zone would
    // be compared with itself. After a failed read mismatch stays empty and no line is added; an
    // empty mismatch alone therefore does not mean verified.
    verify.status = failed(link_.ReadBlocks(zoneFirstBlock(zone), kZoneBlocks,
                                            buffers_.transferBytes(), progress.forTransfer()));
    if (verify.status == LinkStatus::Ok) {
        verify.mismatch = compareZoneBytes(
            zone, sent, std::span<const std::uint8_t>(buffers_.transferBytes(), kZoneImageBytes));
        reporter.appendLine(verify.mismatch.empty() ? std::string(kVerifiedLine)
                                                    : std::string(kVerifyFailedPrefix) +
                                                          describeZoneMismatch(verify.mismatch));
    }
    return verify;
}

}  // namespace zmu
