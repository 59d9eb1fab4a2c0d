// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/cassette_session.h"

#include <algorithm>
#include <array>
#include <utility>

#include "codec/program_parse.h"
#include "codec/program_parser.h"
#include "codec/sentence_view_check.h"
#include "codec/zone_decoder.h"
#include "layout/memory_map.h"
#include "session/report_lines.h"
#include "storage/zone_image.h"

namespace zmu {

CassetteSession::CassetteSession(HidBackend& hid, LinkClock& clock) : link_(hid, clock) {
    link_.setLog(&linkLog_);
}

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
    encodeCatalog(names, buffers_.transferBytes());
    return failed(writeCatalogBlocks(progress.forTransfer()));
}

std::optional<ZoneNames> CassetteSession::namesAfterFailedCatalog() {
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
    reporter.clearText();
    std::vector<std::string> lines = decodeZone(buffers_.run(), kZoneFrames, 0, view);
    if (view == DecodeView::Sentences) {
        // Said where the text is, so that writing it back warns too.
        const std::vector<int> changed = framesSentenceViewChanges(buffers_.run(), kZoneFrames);
        if (!changed.empty()) {
            lines.insert(lines.begin() + 1, sentenceViewNote(changed));
        }
    }
    reporter.appendLines(std::move(lines));
    return status;
}

bool CassetteSession::ParseProgramText(const std::vector<std::string>& lines,
                                       CommandReporter& reporter) {
    ProgramParse parse = parseProgram(lines, buffers_.parse());
    // The marks made before a bad frame number still belong in the text.
    if (!parse.errorLines.empty()) {
        reporter.appendLines(std::move(parse.errorLines));
    }
    if (parse.conversionError) {
        throw ConversionError(*parse.conversionError);
    }
    return parse.parsed;
}

ZoneWrite CassetteSession::writeZone(int zone, const std::vector<std::string>& programLines,
                                     CommandReporter& reporter,
                                     const std::function<bool()>& mayWrite) {
    ZoneWrite write;
    write.status = link_.QueryStatus();
    if (write.status != LinkStatus::Ok) {
        failed(write.status);
        return write;
    }
    if (!ParseProgramText(programLines, reporter)) {
        reporter.appendLine(kSaveNotPossibleLine);
        write.step = ZoneWriteStep::NotParsed;
        return write;
    }
    CommandProgress progress(reporter, 1 + kZoneBlocks);
    // The words the write keeps come from the zone itself, not from whatever the transfer buffer
    // held last (another zone, or the zeros a catalog read leaves).
    write.status = failed(link_.ReadBlocks(zoneFirstBlock(zone) + kZoneLastBlock, 1,
                                           buffers_.transferBytes(), progress.forTransfer()));
    if (write.status != LinkStatus::Ok) {
        write.step = ZoneWriteStep::ZoneNotWritten;
        return write;
    }
    std::array<std::uint8_t, kBlockBytes> lastBlock;
    std::copy_n(buffers_.transferBytes(), kBlockBytes, lastBlock.begin());
    assembleZoneImage(buffers_);
    keepZoneOwnWords(buffers_, lastBlock);
    if (mayWrite && !mayWrite()) {
        write.step = ZoneWriteStep::Declined;
        return write;
    }
    write.status = failed(link_.WriteBlocks(zoneFirstBlock(zone), kZoneBlocks,
                                            buffers_.transferBytes(), progress.forTransfer()));
    write.step =
        write.status == LinkStatus::Ok ? ZoneWriteStep::ZoneWritten : ZoneWriteStep::ZoneNotWritten;
    return write;
}

LinkStatus CassetteSession::finishZoneWrite(const ZoneNames& names, CommandReporter& reporter) {
    const LinkStatus status = WriteCatalog(names, reporter);
    // A catalog that was not written is a failure, not "O.K.".
    if (status == LinkStatus::Ok) {
        reporter.appendLine(kOkLine);
    }
    return status;
}

ZoneVerify CassetteSession::verifyZoneWrite(int zone, CommandReporter& reporter) {
    std::vector<std::uint8_t> sent(buffers_.transferBytes(),
                                   buffers_.transferBytes() + kZoneImageBytes);
    CommandProgress progress(reporter, kZoneBlocks);
    ZoneVerify verify;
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
