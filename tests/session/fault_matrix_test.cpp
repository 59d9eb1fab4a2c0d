// SPDX-License-Identifier: GPL-3.0-or-later
// The fault matrix: every command that moves blocks, run once for each exchange it makes with each
// fault the adapter emulator knows armed at that exchange. Whatever the fault, every run must end;
// a result that claims the work done, and every success line, must be true of the cassette and the
// files; each block the command may write holds its old or its new content and every other block
// is unchanged; the names a restore or a format returns are those the cassette now holds; a save
// leaves its file as it was or complete, and a ".partial" beside it holds only whole, correct
// zones.
//
// The whole-cassette commands make 14,000 to 22,000 exchanges each. The tests named Sample run
// every exchange of their first and last zone block and of the catalog, and every 97th exchange
// in between (ZMU_FAULT_MATRIX_SEED shifts which, ZMU_FAULT_MATRIX_STRIDE changes the 97); the
// tests named Full run every exchange, and only when ZMU_FAULT_MATRIX=full is set (the
// fault-matrix-full label).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "codec/zone_decoder.h"
#include "layout/memory_map.h"
#include "session/demo_cassette.h"
#include "session/report_lines.h"
#include "storage/cassette_image.h"
#include "storage/image_file.h"
#include "tests/session/fault_matrix.h"
#include "tests/session/session_rig.h"
#include "tests/support/case_name.h"
#include "tests/support/cassette_bytes.h"

namespace zmu::test {
namespace {

constexpr std::size_t blockOffset(int block) {
    return static_cast<std::size_t>(block) * kBlockBytes;
}

// Whether the emulated cassette's blocks [first, first + count) are those of a cassette.
bool sameBlocks(const AdapterEmulator& adapter, const Cassette& cassette, int first, int count) {
    for (int block = first; block < first + count; ++block) {
        const AdapterEmulator::Block now = adapter.readBlock(static_cast<std::uint16_t>(block));
        if (!std::equal(now.begin(), now.end(), cassette.begin() + blockOffset(block))) {
            return false;
        }
    }
    return true;
}

bool sameZones(const AdapterEmulator& adapter, const Cassette& cassette, int zones) {
    for (int zone = 0; zone < zones; ++zone) {
        if (!sameBlocks(adapter, cassette, zoneFirstBlock(zone), kZoneBlocks)) {
            return false;
        }
    }
    return true;
}

bool sameCatalog(const AdapterEmulator& adapter, const Cassette& cassette) {
    return sameBlocks(adapter, cassette, kCatalogFirstBlock, kCatalogBlocks);
}

bool sameCassette(const AdapterEmulator& adapter, const Cassette& cassette) {
    return sameBlocks(adapter, cassette, 0, kCheckedBlocks);
}

// A cassette whose every block, gaps between the zones included, differs from any that a command
// writes, with the names given in its catalog.
Cassette patternCassette(unsigned seed, const ZoneNames& names) {
    AdapterEmulator scratch;
    fillCassetteWithPattern(scratch, seed);
    writeCatalogToCassette(scratch, names);
    return cassetteOf(scratch);
}

ZoneNames numberedNames(const char* prefix) {
    ZoneNames names;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        names[zone] = prefix + std::to_string(zone + 1);
    }
    return names;
}

bool isLinkLost(LinkStatus status) {
    return status == LinkStatus::NoDevice || status == LinkStatus::LinkFailure;
}

// A lost link closes the handle, so that the link monitor searches again.
void expectHandleClosedAfterLoss(FaultRig& rig, LinkStatus status) {
    if (isLinkLost(status)) {
        EXPECT_FALSE(rig.session.link().hasDevice()) << "status " << status;
    }
}

// A whole-cassette command's lines: its heading, the numbers 1 .. zonesDone, then endLine if any.
std::vector<std::string> progressLines(std::string_view heading, int zonesDone,
                                       std::optional<std::string_view> endLine) {
    std::vector<std::string> lines{std::string(heading)};
    for (int zone = 1; zone <= zonesDone; ++zone) {
        lines.push_back(std::to_string(zone));
    }
    if (endLine) {
        lines.emplace_back(*endLine);
    }
    return lines;
}

// How many zone numbers the lines claim as done.
int zonesClaimed(const std::vector<std::string>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return !line.empty() &&
               std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
    }));
}

bool endsWith(const std::vector<std::string>& lines, std::string_view line) {
    return !lines.empty() && lines.back() == line;
}

// --- The commands --------------------------------------------------------------------------------

class CatalogReadCommand final : public MatrixCommand {
  public:
    CatalogReadCommand() {
        before_ = patternCassette(1, numberedNames("PROG "));
        wanted_ = before_;
    }

    bool runAndCheck(FaultRig& rig) override {
        const CatalogRead read = rig.session.ReadCatalog(rig.reporter);
        expectOnlyAllowedChanges(rig.adapter);
        expectHandleClosedAfterLoss(rig, read.status);
        if (read.status == LinkStatus::Ok) {
            EXPECT_EQ(read.names, numberedNames("PROG "));
        }
        EXPECT_TRUE(rig.reporter.lines.empty());
        return read.status == LinkStatus::Ok;
    }
};

class ZoneReadCommand final : public MatrixCommand {
  public:
    static constexpr int kZone = 11;

    ZoneReadCommand() {
        AdapterEmulator scratch;
        fillCassetteWithPattern(scratch, 2);
        writeProgramToZone(scratch, kZone, samplePrograms().front().lines);
        before_ = cassetteOf(scratch);
        wanted_ = before_;
        program_ = decodeZone(zoneWords(scratch, kZone), kZoneFrames, 0, DecodeView::Sentences);
    }

    bool runAndCheck(FaultRig& rig) override {
        rig.reporter.lines = {"the text before the read"};
        const LinkStatus status = rig.session.readZone(kZone, DecodeView::Sentences, rig.reporter);
        expectOnlyAllowedChanges(rig.adapter);
        expectHandleClosedAfterLoss(rig, status);
        if (status == LinkStatus::Ok) {
            EXPECT_EQ(rig.reporter.lines, program_);
            EXPECT_EQ(rig.reporter.clears, 1);
        } else {
            // A failed read leaves the text as it was.
            EXPECT_EQ(rig.reporter.lines, std::vector<std::string>{"the text before the read"});
            EXPECT_EQ(rig.reporter.clears, 0);
        }
        return status == LinkStatus::Ok;
    }

  private:
    std::vector<std::string> program_;
};

// The zone write with its catalog: the data, then (the name chosen) all names.
class ZoneWriteCommand final : public MatrixCommand {
  public:
    static constexpr int kZone = 40;

    ZoneWriteCommand() : names_(numberedNames("NEW ")) {
        AdapterEmulator scratch;
        fillCassetteWithPattern(scratch, 3);
        writeCatalogToCassette(scratch, numberedNames("OLD "));
        before_ = cassetteOf(scratch);
        // The write keeps words 2002..2010 and 2024..2047 (bytes 164..181 and 208..255 of the
        // zone's last block) as the zone held them.
        const auto lastBlock = static_cast<std::uint16_t>(zoneFirstBlock(kZone) + kZoneBlocks - 1);
        const AdapterEmulator::Block own = scratch.readBlock(lastBlock);
        writeProgramToZone(scratch, kZone, samplePrograms().front().lines);
        AdapterEmulator::Block written = scratch.readBlock(lastBlock);
        std::copy(own.begin() + 164, own.begin() + 182, written.begin() + 164);
        std::copy(own.begin() + 208, own.end(), written.begin() + 208);
        scratch.writeBlock(lastBlock, written);
        writeCatalogToCassette(scratch, names_);
        wanted_ = cassetteOf(scratch);
        allowWrites(zoneFirstBlock(kZone), kZoneBlocks);
        allowWrites(kCatalogFirstBlock, kCatalogBlocks);
    }

    bool runAndCheck(FaultRig& rig) override {
        rig.controller.selectZone(kZone);
        rig.controller.setZoneWriteReadBack(ReadBack::No);
        const ZoneWritePlan plan =
            rig.controller.planZoneWrite(samplePrograms().front().lines, rig.reporter);
        ZoneWriteResult write;
        write.step = plan.step;
        write.status = plan.status;
        if (plan.ready()) {
            write = rig.controller.commitZoneWrite(plan, rig.reporter);
        }
        const bool zoneWritten = write.step == ZoneWriteStep::ZoneWritten;
        LinkStatus status = write.status;
        if (zoneWritten) {
            status = rig.session.finishZoneWrite(names_, rig.reporter);
        }
        expectOnlyAllowedChanges(rig.adapter);
        expectHandleClosedAfterLoss(rig, status);
        EXPECT_NE(write.step, ZoneWriteStep::NotParsed);
        if (zoneWritten) {
            EXPECT_TRUE(sameBlocks(rig.adapter, wanted_, zoneFirstBlock(kZone), kZoneBlocks))
                << "the zone was reported written";
        } else {
            EXPECT_NE(write.status, LinkStatus::Ok);
            EXPECT_TRUE(sameCatalog(rig.adapter, before_))
                << "the catalog was written after a failure";
        }
        const bool done = zoneWritten && status == LinkStatus::Ok;
        if (done) {
            EXPECT_TRUE(sameCassette(rig.adapter, wanted_)) << "reported done, not all written";
        }
        // "% О. К." only when the zone and the names are on the cassette, and nothing else.
        EXPECT_EQ(rig.reporter.lines, done ? std::vector<std::string>{std::string(kOkLine)}
                                           : std::vector<std::string>{});
        return done;
    }

  private:
    ZoneNames names_;
};

// A temporary folder for the save's files, in memory where the machine has /dev/shm: the save
// replaces its files through fsync, and the matrix saves thousands of times.
class MemoryFolder {
  public:
    MemoryFolder() : dir_(base()) {}

    std::string file(const std::string& name) const { return dir_.file(name); }
    // How many files the folder holds.
    long fileCount() const {
        return std::distance(std::filesystem::directory_iterator(dir_.path()),
                             std::filesystem::directory_iterator{});
    }

  private:
    static std::filesystem::path base() {
        std::error_code error;
        return std::filesystem::is_directory("/dev/shm", error)
                   ? std::filesystem::path("/dev/shm")
                   : std::filesystem::temp_directory_path();
    }

    zmu::testing::TempDir dir_;
};

class SaveCommand final : public MatrixCommand {
  public:
    SaveCommand() {
        const ZoneNames names = numberedNames("SAVED ");
        before_ = patternCassette(4, names);
        wanted_ = before_;
        for (int zone = 0; zone < kZoneCount; ++zone) {
            zones_.append(before_.begin() + blockOffset(zoneFirstBlock(zone)),
                          before_.begin() + blockOffset(zoneFirstBlock(zone) + kZoneBlocks));
        }
        listing_ = names;
        listing_[3] = "A NAME ONLY THE ZONE LIST SHOWS, LONGER THAN THIRTY BYTES";
        image_ = zones_;
        image_.append(before_.begin() + blockOffset(kCatalogFirstBlock),
                      before_.begin() + blockOffset(kCatalogFirstBlock + kCatalogBlocks));
        image_.append(kCatalogAreaBytes - kCatalogBytes, '\0');
        image_ += catalogListing(listing_);
        path_ = folder_.file("backup.zmu");
    }

    // Every other run finds a file of that name to replace.
    void prepare() override {
        oldFile_ = !oldFile_;
        std::filesystem::remove(partialPath());
        if (oldFile_) {
            writeFile(path_, kOldFile);
        } else {
            std::filesystem::remove(path_);
        }
    }

    bool runAndCheck(FaultRig& rig) override {
        SCOPED_TRACE(oldFile_ ? "replacing a file" : "a new file");
        const CassetteSave save = rig.session.saveCassette(path_, listing_, rig.reporter);
        expectOnlyAllowedChanges(rig.adapter);
        expectHandleClosedAfterLoss(rig, save.status);
        EXPECT_EQ(save.file, FileOutcome::Done);
        const bool done = save.status == LinkStatus::Ok && save.file == FileOutcome::Done;
        if (done) {
            EXPECT_TRUE(readFile(path_) == image_) << "the saved file is not the cassette's image";
            EXPECT_EQ(rig.reporter.lines,
                      progressLines(kSaveCassetteLine, kZoneCount, kCatalogDoneLine));
            EXPECT_TRUE(save.partialPath.empty());
            EXPECT_EQ(folder_.fileCount(), 1) << "a temporary file was left behind";
            return true;
        }
        const int oldFiles = oldFile_ ? 1 : 0;
        if (oldFile_) {
            EXPECT_EQ(readFile(path_), kOldFile);
        } else {
            EXPECT_FALSE(fileExists(path_));
        }
        // No "Katalog - OK", and a number for each zone read.
        EXPECT_EQ(rig.reporter.lines, progressLines(kSaveCassetteLine, save.zonesRead, {}));
        if (save.zonesRead == 0) {
            EXPECT_TRUE(save.partialPath.empty());
            EXPECT_EQ(folder_.fileCount(), oldFiles) << "a file beside the target was left";
        } else {
            EXPECT_EQ(save.partialPath, partialPath());
            const std::size_t length = static_cast<std::size_t>(save.zonesRead) * kZoneImageBytes;
            EXPECT_TRUE(readFile(partialPath()) == zones_.substr(0, length))
                << "the .partial file is not the first " << save.zonesRead << " zones";
            EXPECT_EQ(folder_.fileCount(), oldFiles + 1) << "a temporary file was left behind";
        }
        return false;
    }

  private:
    static constexpr const char* kOldFile = "the backup made yesterday";

    std::string partialPath() const { return path_ + ".partial"; }

    MemoryFolder folder_;
    bool oldFile_ = false;
    ZoneNames listing_;
    std::string zones_;  // the 80 zone images as the file holds them
    std::string image_;  // the whole file
    std::string path_;
};

// The zone images and catalog of an image, over a cassette: what a restore leaves.
Cassette withImage(const Cassette& cassette, const CassetteImage& image) {
    AdapterEmulator scratch;
    scratch.writeBytes(0, cassette);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.zone(zone).data());
        scratch.writeBytes(zoneFirstBlock(zone),
                           std::vector<std::uint8_t>(bytes, bytes + kZoneImageBytes));
    }
    const auto catalog = image.catalogArea().first<kCatalogBytes>();
    scratch.writeBytes(kCatalogFirstBlock,
                       std::vector<std::uint8_t>(catalog.begin(), catalog.end()));
    return cassetteOf(scratch);
}

// The names a restore or a format returns are those on the cassette, when it returns any.
void expectNamesOfTheCassette(const std::optional<ZoneNames>& names,
                              const AdapterEmulator& adapter) {
    if (names) {
        EXPECT_TRUE(*names == readCatalogFromCassette(adapter))
            << "the names returned are not the cassette's";
    }
}

// What restore and format share: progress lines that claim only what is on the cassette, the
// catalog untouched until every zone is written, names read back or unknown.
template <typename Result>
bool checkWholeCassetteWrite(const Result& result, const Cassette& before, const Cassette& wanted,
                             const AdapterEmulator& after, const std::vector<std::string>& lines,
                             std::string_view heading, std::string_view successLine) {
    const int zones = zonesClaimed(lines);
    const bool claimed = endsWith(lines, successLine);
    EXPECT_EQ(lines,
              progressLines(heading, zones, claimed ? std::optional(successLine) : std::nullopt));
    EXPECT_TRUE(sameZones(after, wanted, zones)) << zones << " zones were claimed written";
    if (claimed) {
        EXPECT_TRUE(sameCatalog(after, wanted)) << "the catalog was claimed written";
    }
    EXPECT_EQ(result.catalogReached, zones == kZoneCount);
    if (!result.catalogReached) {
        EXPECT_TRUE(sameCatalog(after, before)) << "the catalog was written before the zones";
        EXPECT_FALSE(result.names.has_value());
    }
    expectNamesOfTheCassette(result.names, after);
    const bool done = result.status == LinkStatus::Ok;
    if (done) {
        EXPECT_TRUE(sameCassette(after, wanted)) << "reported done, not all written";
        EXPECT_TRUE(result.names.has_value());
    }
    return done;
}

class RestoreCommand final : public MatrixCommand {
  public:
    RestoreCommand() {
        before_ = patternCassette(5, numberedNames("OLD "));
        const std::vector<std::uint8_t> bytes = patternBytes(kImageDataBytes, 6);
        image_ = *CassetteImage::fromFileBytes(std::string(bytes.begin(), bytes.end()));
        image_.setNames(numberedNames("RESTORED "));
        wanted_ = withImage(before_, image_);
        allowZonesAndCatalog();
    }

    bool runAndCheck(FaultRig& rig) override {
        const CassetteWrite restore = rig.session.restoreCassette(image_, rig.reporter);
        expectOnlyAllowedChanges(rig.adapter);
        expectHandleClosedAfterLoss(rig, restore.status);
        // "Katalog - OK" says the catalog was written; the read-back after it may still fail.
        return checkWholeCassetteWrite(restore, before_, wanted_, rig.adapter, rig.reporter.lines,
                                       kRestoreCassetteLine, kCatalogDoneLine);
    }

  private:
    CassetteImage image_;
};

class FormatCommand final : public MatrixCommand {
  public:
    FormatCommand() {
        before_ = patternCassette(7, numberedNames("OLD "));
        // A fresh session's transfer buffer is zero, so the format writes the formatted image.
        wanted_ = withImage(before_, CassetteImage::formatted());
        allowZonesAndCatalog();
    }

    bool runAndCheck(FaultRig& rig) override {
        const CassetteWrite format = rig.session.formatCassette(rig.reporter);
        expectOnlyAllowedChanges(rig.adapter);
        expectHandleClosedAfterLoss(rig, format.status);
        const bool done = checkWholeCassetteWrite(format, before_, wanted_, rig.adapter,
                                                  rig.reporter.lines, kFormatCassetteLine, kOkLine);
        // "% О. К." only when all of it was done.
        EXPECT_EQ(endsWith(rig.reporter.lines, kOkLine), done);
        return done;
    }
};

// --- The matrix ----------------------------------------------------------------------------------

enum class Command { CatalogRead, ZoneRead, ZoneWrite, Save, Restore, Format };

std::unique_ptr<MatrixCommand> makeCommand(Command command) {
    switch (command) {
        case Command::CatalogRead:
            return std::make_unique<CatalogReadCommand>();
        case Command::ZoneRead:
            return std::make_unique<ZoneReadCommand>();
        case Command::ZoneWrite:
            return std::make_unique<ZoneWriteCommand>();
        case Command::Save:
            return std::make_unique<SaveCommand>();
        case Command::Restore:
            return std::make_unique<RestoreCommand>();
        case Command::Format:
            return std::make_unique<FormatCommand>();
    }
    return nullptr;
}

struct MatrixCase {
    std::string name;
    Command command;
    Fault fault;
};

void PrintTo(const MatrixCase& matrixCase, std::ostream* out) {
    *out << matrixCase.name;
}

constexpr Fault kFaults[] = {Fault::SendFails,      Fault::ReceiveFails, Fault::Unplug,
                             Fault::CassettePulled, Fault::CommitFails,  Fault::BusyForever};

// Each command with each fault that can strike it (commit faults only where blocks are written).
std::vector<MatrixCase> cases(std::initializer_list<std::pair<const char*, Command>> commands,
                              bool writes) {
    std::vector<MatrixCase> all;
    for (const auto& [name, command] : commands) {
        for (const Fault fault : kFaults) {
            if (!needsCommits(fault) || writes) {
                all.push_back(
                    {std::string(name) + "_" + std::string(faultName(fault)), command, fault});
            }
        }
    }
    return all;
}

std::vector<MatrixCase> oneZoneCases() {
    std::vector<MatrixCase> all =
        cases({{"CatalogRead", Command::CatalogRead}, {"ZoneRead", Command::ZoneRead}}, false);
    const std::vector<MatrixCase> write = cases({{"ZoneWrite", Command::ZoneWrite}}, true);
    all.insert(all.end(), write.begin(), write.end());
    return all;
}

std::vector<MatrixCase> wholeCassetteCases() {
    std::vector<MatrixCase> all = cases({{"Save", Command::Save}}, false);
    const std::vector<MatrixCase> writes =
        cases({{"Restore", Command::Restore}, {"Format", Command::Format}}, true);
    all.insert(all.end(), writes.begin(), writes.end());
    return all;
}

int seedFromEnvironment() {
    const char* seed = std::getenv("ZMU_FAULT_MATRIX_SEED");
    return seed == nullptr ? 0 : std::atoi(seed);
}

// Every 97th exchange between the first and last zone blocks, or every Nth with
// ZMU_FAULT_MATRIX_STRIDE=N: the sanitizer build, many times slower, takes a sparser sample.
int strideFromEnvironment() {
    const char* stride = std::getenv("ZMU_FAULT_MATRIX_STRIDE");
    const int n = stride == nullptr ? 0 : std::atoi(stride);
    return n > 0 ? n : 97;
}

class FaultMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(FaultMatrix, EveryExchange) {
    const std::unique_ptr<MatrixCommand> command = makeCommand(GetParam().command);
    runFaultMatrix(*command, GetParam().fault, Coverage{});
}

INSTANTIATE_TEST_SUITE_P(OneZone, FaultMatrix, ::testing::ValuesIn(oneZoneCases()), CaseName{});

class FaultMatrixSample : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(FaultMatrixSample, FirstAndLastBlocksCatalogAndEvery97thExchange) {
    const std::unique_ptr<MatrixCommand> command = makeCommand(GetParam().command);
    const int seed = seedFromEnvironment();
    const int stride = strideFromEnvironment();
    SCOPED_TRACE("ZMU_FAULT_MATRIX_SEED=" + std::to_string(seed) +
                 " ZMU_FAULT_MATRIX_STRIDE=" + std::to_string(stride));
    runFaultMatrix(*command, GetParam().fault, Coverage{false, stride, seed});
}

INSTANTIATE_TEST_SUITE_P(WholeCassette, FaultMatrixSample,
                         ::testing::ValuesIn(wholeCassetteCases()), CaseName{});

class FaultMatrixFull : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(FaultMatrixFull, EveryExchange) {
    const char* matrix = std::getenv("ZMU_FAULT_MATRIX");
    if (matrix == nullptr || std::string_view(matrix) != "full") {
        GTEST_SKIP() << "the full matrix runs with ZMU_FAULT_MATRIX=full";
    }
    const std::unique_ptr<MatrixCommand> command = makeCommand(GetParam().command);
    runFaultMatrix(*command, GetParam().fault, Coverage{});
}

INSTANTIATE_TEST_SUITE_P(WholeCassette, FaultMatrixFull, ::testing::ValuesIn(wholeCassetteCases()),
                         CaseName{});

}  // namespace
}  // namespace zmu::test
