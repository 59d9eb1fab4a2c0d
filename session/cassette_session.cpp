#include "session/cassette_session.h"

#include <utility>

#include "codec/program_parser.h"
#include "layout/memory_map.h"
#include "session/report_lines.h"
#include "storage/zone_image.h"

namespace zmu {

CassetteSession::CassetteSession(HidBackend& hid, LinkClock& clock) : link_(hid, clock) {}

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
    reporter.appendLines(decodeZone(buffers_.run(), kZoneFrames, 0, view));
    return status;
}

bool CassetteSession::ParseProgramText(const std::vector<std::string>& lines,
                                       CommandReporter& reporter) {
    std::vector<std::string> errorLines;
    bool parsed = false;
    try {
        parsed = parseProgramText(lines, buffers_.parse(), errorLines);
    } catch (...) {
        // The marks made before a bad frame number still belong in the text.
        if (!errorLines.empty()) {
            reporter.appendLines(std::move(errorLines));
        }
        throw;
    }
    if (!errorLines.empty()) {
        reporter.appendLines(std::move(errorLines));
        return false;
    }
    return parsed;
}

ZoneWrite CassetteSession::writeZone(int zone, const std::vector<std::string>& programLines,
                                     CommandReporter& reporter) {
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
    assembleZoneImage(buffers_);
    CommandProgress progress(reporter, kZoneBlocks);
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

}  // namespace zmu
