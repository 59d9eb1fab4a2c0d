// SPDX-License-Identifier: GPL-3.0-or-later
// The cassette session: the device link, the transfer and parse buffers and the commands that
// work through them, without any window. The window's handlers ask their dialogs, call one of
// these operations (on a worker thread for those that move blocks) and show the result.
//
// One operation at a time: the operations share the buffers and the link. Any thread may run
// them, one after the other. Lines and progress reach the caller through a CommandReporter while
// the operation runs; what the caller must act on comes back as the result.
//
// Every result that carries a failed LinkStatus has already dealt with the link: for NoDevice and
// LinkFailure the device handle is closed, so that the link monitor searches again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codec/zone_decoder.h"
#include "link/Uusb.h"
#include "link/link_monitor.h"
#include "session/command_reporter.h"
#include "storage/buffers.h"
#include "storage/cassette_diff.h"
#include "storage/cassette_image.h"
#include "storage/catalog.h"
#include "storage/written_check.h"

namespace zmu {

struct CatalogRead {
    LinkStatus status = LinkStatus::Ok;
    ZoneNames names;  // when status is Ok
};

// How far a zone write got before it stopped (or ZoneWritten: the zone's data are on the cassette
// and the name is to be asked). Declined: the zone image was ready, and the caller's confirmation
// said no. ZoneNotVerified: the zone was written, but reading it back failed or found it otherwise
// than sent; the name is not asked and the catalog not written.
enum class ZoneWriteStep {
    LinkNotReady,
    NotParsed,
    Declined,
    ZoneNotWritten,
    ZoneNotVerified,
    ZoneWritten
};

struct ZoneWrite {
    ZoneWriteStep step = ZoneWriteStep::LinkNotReady;
    LinkStatus status = LinkStatus::Ok;
};

// Refused: the file was read but is not what the command takes (see the result's problem).
enum class FileOutcome { Done, CannotCreate, CannotOpen, CannotWrite, Refused };

struct CassetteSave {
    FileOutcome file = FileOutcome::Done;
    LinkStatus status = LinkStatus::Ok;
    // After a link failure: the zones read before it, kept beside the target as
    // "<target>.partial" (empty when not even that could be written or no zone was read).
    std::string partialPath;
    int zonesRead = 0;
    std::string problem;                 // when Refused: why, to follow the file's name
    std::optional<CassetteImage> image;  // what was read, when the whole cassette was
};

// A restore or a format that got as far as the catalog leaves the cassette with names the zone
// list must show: those written, or after a failed catalog write those read back, or nullopt
// when they could not be read back (the cassette's names are then not known).
// After a write that was read back (status Ok), what the cassette holds otherwise than was sent.
struct CassetteRestore {
    LinkStatus status = LinkStatus::Ok;
    bool catalogReached = false;
    std::optional<ZoneNames> names;
    std::optional<WriteCheck> check;  // when read back
};

struct CassetteFormat {
    LinkStatus status = LinkStatus::Ok;
    bool catalogReached = false;
    std::optional<ZoneNames> names;
    std::optional<WriteCheck> check;  // when read back
};

// Whether a write reads back what it wrote and compares it.
enum class ReadBack { No, Verify };

// A zone written and read back: the status of the read, and when it was read, what differs.
struct ZoneVerify {
    LinkStatus status = LinkStatus::Ok;
    ZoneMismatch mismatch;

    bool verified() const { return status == LinkStatus::Ok && mismatch.empty(); }
};

// The cassette read whole and compared with an image: how the image differs from the cassette
// (first the image, second the cassette), when the whole cassette was read.
struct CassetteCompare {
    LinkStatus status = LinkStatus::Ok;
    int zonesRead = 0;
    std::optional<CassetteImage> cassette;  // when status is Ok
    CassetteDiff diff;
};

struct ImageRead {
    std::optional<CassetteImage> image;
    FileOutcome file = FileOutcome::Done;  // CannotOpen when the file could not be read
    // Why the file is not an image, as the end of a sentence about it; empty for an image.
    std::string reason;
};

struct TextLoad {
    FileOutcome file = FileOutcome::Done;
    bool parsed = false;
    std::string problem;  // when Refused: what is wrong with the file, to follow its name
};

class CassetteSession {
  public:
    CassetteSession(HidBackend& hid, LinkClock& clock);

    Uusb& link() { return link_; }
    const Uusb& link() const { return link_; }
    // Every exchange of this session's link, the last ones kept.
    LinkLog& linkLog() { return linkLog_; }
    Buffers& buffers() { return buffers_; }

    // --- The link ------------------------------------------------------------------------------
    // Binds the HID library; without it the session still works, and finds no adapter.
    LinkStatus LoadHidLibrary() { return link_.LoadHidLibrary(); }
    // One tick of the link monitor: a status request, and discovery or the handle dropped. Makes
    // no block transfer, so it is short enough for the window's own thread.
    LinkTick tick() { return monitor_.tick(link_); }
    void CloseDevice() { link_.CloseDevice(); }
    // The next tick that finds the cassette ready reports it as just become ready, so that the
    // names are read again.
    void forgetLinkState() { monitor_.forgetState(); }
    LinkStatus linkTag() const { return monitor_.tag(); }

    // --- The catalog ---------------------------------------------------------------------------
    CatalogRead ReadCatalog(CommandReporter& reporter);
    // Stores each name's first 30 bytes; the names themselves are not changed.
    LinkStatus WriteCatalog(const ZoneNames& names, CommandReporter& reporter);

    // --- Zone commands -------------------------------------------------------------------------
    // Reads a zone and, when it was read, replaces the text with its program text.
    LinkStatus readZone(int zone, DecodeView view, CommandReporter& reporter);
    // The zone write up to the name: status request, parse (marks and "%SAVE is not possible!!!"
    // appended when the text does not parse), the zone's last block read for the words the write
    // keeps, zone image assembled and written. A frame number
    // that is not an integer throws ConversionError after its marks were appended. Once the zone
    // image is assembled, and before the zone is written, mayWrite (when given) can stop the write.
    ZoneWrite writeZone(int zone, const std::vector<std::string>& programLines,
                        CommandReporter& reporter, const std::function<bool()>& mayWrite = {});
    // The zone write's end, once the name is chosen: the catalog with all names, then "% О. К."
    // when it was written.
    LinkStatus finishZoneWrite(const ZoneNames& names, CommandReporter& reporter);
    // Right after writeZone reached ZoneWritten: reads the zone back and compares it with the
    // image the write sent, which the transfer buffer still holds.
    ZoneVerify verifyZoneWrite(int zone, CommandReporter& reporter);

    // --- Text files ----------------------------------------------------------------------------
    // Replaces the text with the file's lines and checks them: the parser's marks, then the load
    // failure line when they do not parse. A frame number that is not an integer throws. A file
    // that is not program text (a zero or control byte, over 1 MiB) is refused and the text kept.
    TextLoad loadProgramFile(const std::string& path, CommandReporter& reporter);
    // Writes the text (Windows-1251, CR LF) and replaces the file only once it is complete.
    FileOutcome saveProgramFile(const std::string& path, const std::string& text);

    // --- The whole cassette --------------------------------------------------------------------
    // Reads every zone and the catalog into an image and replaces the file at path with it, its
    // listing made from listingNames, only when all of it was read and written.
    CassetteSave saveCassette(const std::string& path, const ZoneNames& listingNames,
                              CommandReporter& reporter);
    // The image a restore would write: the file's first 330,280 bytes, once the file is found to
    // be an image (readCassetteImageFile).
    static ImageRead readCassetteImage(const std::string& path);
    // With ReadBack::Verify, once the catalog is written the whole cassette is read back and
    // compared with what was sent (in the result's check).
    CassetteRestore restoreCassette(const CassetteImage& image, CommandReporter& reporter,
                                    ReadBack readBack = ReadBack::No);
    CassetteFormat formatCassette(CommandReporter& reporter, ReadBack readBack = ReadBack::No);
    // Reads every zone and the catalog as a save does, writes no file, and compares the image
    // with what was read.
    CassetteCompare compareCassette(const CassetteImage& image, CommandReporter& reporter);

  private:
    // Closes the handle after a lost link, then gives the status back.
    LinkStatus failed(LinkStatus status);
    // Parses the lines into the parse buffer; the parser's marks go to the text as they come.
    bool ParseProgramText(const std::vector<std::string>& lines, CommandReporter& reporter);
    LinkStatus writeCatalogBlocks(const BlockProgress& progress);
    LinkStatus readCatalogBlocks(ZoneNames& names, const BlockProgress& progress);
    // After a catalog write failed: the names as the cassette now holds them, if they can be read.
    std::optional<ZoneNames> namesAfterFailedCatalog();
    // Every zone, then the catalog area, into image as a save reads them; zonesRead counts the
    // zones read, and zoneRead is told of each.
    LinkStatus readWholeCassette(CassetteImage& image, CommandProgress& progress, int& zonesRead,
                                 const std::function<void(int zone)>& zoneRead);
    // The cassette read back and compared with the zones and the catalog blocks sent.
    LinkStatus checkWholeCassette(const std::function<const std::uint8_t*(int zone)>& sentZone,
                                  const std::uint8_t* sentCatalog, CommandProgress& progress,
                                  CommandReporter& reporter, std::optional<WriteCheck>& check);

    Buffers buffers_;
    LinkLog linkLog_;
    Uusb link_;
    LinkMonitor monitor_;
};

}  // namespace zmu
