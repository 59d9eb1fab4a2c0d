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
#include <span>
#include <string>
#include <vector>

#include "codec/zone_decoder.h"
#include "link/Uusb.h"
#include "link/link_monitor.h"
#include "session/command_reporter.h"
#include "session/zone_write_plan.h"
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
    // The file that now holds the whole image, once it was replaced complete; empty otherwise,
    // so that no surface says a file was written when it was not.
    std::string writtenPath;
};

// The two whole-cassette writes: both write an image's 80 zones and its catalog; they differ only
// in their lines and in how the names become known afterwards.
enum class CassetteWriteKind {
    // "Restoring ZMU from a file", a number per zone, "Katalog - OK"; then the names are read back.
    Restore,
    // "Format ZMU", a number per zone; the names are those written; "% О. К." at the end (after a
    // read-back, only for a cassette found as written).
    Format,
};

// The blocks a whole-cassette write moves, its read-back not counted.
int cassetteWriteBlocks(CassetteWriteKind kind);

// A whole-cassette write that got as far as the catalog leaves the cassette with names the zone
// list must show: those written, or after a failed catalog write those read back, or nullopt
// when they could not be read back (the cassette's names are then not known).
struct CassetteWrite {
    LinkStatus status = LinkStatus::Ok;
    bool catalogReached = false;
    std::optional<ZoneNames> names;
    // After a write that was read back (status Ok): what the cassette holds otherwise than sent.
    std::optional<WriteCheck> check;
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
    // A status request; a lost link's handle is closed.
    LinkStatus queryStatus() { return failed(link_.QueryStatus()); }
    // The zone write's device steps; the controller plans and commits a zone write through them.
    // Parses the lines into the parse buffer and judges them (nothing is reported).
    ProgramVerdict judgeProgramText(const std::vector<std::string>& programLines);
    // Reads the zone's last block, for the words a write keeps, and assembles the zone image
    // from the parse buffer into image (kZoneImageBytes).
    LinkStatus assembleZoneWrite(int zone, std::vector<std::uint8_t>& image,
                                 CommandReporter& reporter);
    LinkStatus writeZoneImage(int zone, std::span<const std::uint8_t> image,
                              CommandReporter& reporter);
    // Reads the zone back and compares it with the image sent; appends "% Verify - OK" or the
    // failure line.
    ZoneVerify verifyZoneWrite(int zone, std::span<const std::uint8_t> sent,
                               CommandReporter& reporter);
    // The zone write's end, once the name is chosen: the catalog with all names, then "% О. К."
    // when it was written.
    LinkStatus finishZoneWrite(const ZoneNames& names, CommandReporter& reporter);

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
    // Writes the image's zones and catalog, with the lines of its kind. With ReadBack::Verify,
    // once the catalog is written the whole cassette is read back and compared with what was sent
    // (in the result's check).
    CassetteWrite writeCassette(const CassetteImage& image, CassetteWriteKind kind,
                                CommandReporter& reporter, ReadBack readBack = ReadBack::No);
    // The image a format writes: every zone the empty zone image as the transfer buffer assembles
    // it (the words that image leaves alone keep what the buffer holds), and no names.
    CassetteImage formattedImage();
    CassetteWrite restoreCassette(const CassetteImage& image, CommandReporter& reporter,
                                  ReadBack readBack = ReadBack::No) {
        return writeCassette(image, CassetteWriteKind::Restore, reporter, readBack);
    }
    CassetteWrite formatCassette(CommandReporter& reporter, ReadBack readBack = ReadBack::No) {
        return writeCassette(formattedImage(), CassetteWriteKind::Format, reporter, readBack);
    }
    // Reads every zone and the catalog as a save does, writes no file, and compares the image
    // with what was read.
    CassetteCompare compareCassette(const CassetteImage& image, CommandReporter& reporter);

  private:
    // Closes the handle after a lost link, then gives the status back.
    LinkStatus failed(LinkStatus status);
    LinkStatus writeCatalogBlocks(const BlockProgress& progress);
    LinkStatus readCatalogBlocks(ZoneNames& names, const BlockProgress& progress);
    // After a catalog write failed: the names as the cassette now holds them, if they can be read.
    std::optional<ZoneNames> namesAfterFailedCatalog();
    // Every zone, then the catalog area, into image as a save reads them; zonesRead counts the
    // zones read, and zoneRead is told of each.
    LinkStatus readWholeCassette(CassetteImage& image, CommandProgress& progress, int& zonesRead,
                                 const std::function<void(int zone)>& zoneRead);
    // The cassette read back and compared with the zones and the catalog blocks sent.
    LinkStatus checkWholeCassette(const CassetteImage& sent, CommandProgress& progress,
                                  CommandReporter& reporter, std::optional<WriteCheck>& check);

    Buffers buffers_;
    LinkLog linkLog_;
    Uusb link_;
    LinkMonitor monitor_;
};

}  // namespace zmu
