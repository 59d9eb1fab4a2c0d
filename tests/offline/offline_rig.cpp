// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/offline/offline_rig.h"

#include <filesystem>

#include "codec/cp1251.h"
#include "session/demo_cassette.h"
#include "storage/cassette_image.h"
#include "storage/file_io.h"
#include "storage/image_file.h"
#include "storage/image_listing.h"
#include "storage/text_file.h"
#include "tests/support/cassette_bytes.h"
#include "tests/support/crlf_lines.h"

namespace zmu::test {

using tool::testing::RunResult;
using tool::testing::runTool;

namespace {

// An unknown zone fails the test but does not stop it: ADD_FAILURE lets the function go on, and
// since a reference must be returned, the caller works on with the first sample.
const SampleProgram& sampleOfZone(int zone) {
    for (const SampleProgram& sample : samplePrograms()) {
        if (sample.zone == zone) {
            return sample;
        }
    }
    ADD_FAILURE() << "no sample program in zone " << zone;
    return samplePrograms().front();
}

// Turns a stretch of the file into the byte type the store's blocks have, so that the two compare
// directly. A file that ends inside the stretch gives fewer bytes, which shows as a difference; an
// offset past its end makes substr throw.
std::vector<std::uint8_t> bytesAt(const std::string& file, std::size_t offset, std::size_t count) {
    const std::string part = file.substr(offset, count);
    return std::vector<std::uint8_t>(part.begin(), part.end());
}

// count blocks from firstBlock as the cassette behind the adapter holds them.
std::vector<std::uint8_t> storedBytes(const ImageFileStore& image, int firstBlock, int count) {
    std::vector<std::uint8_t> bytes;
    for (int b = 0; b < count; ++b) {
        const ImageFileStore::Block block = image.block(firstBlock + b);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

}  // namespace

std::string fileBytes(const std::string& path) {
    return readWholeFile(path).value_or("<missing>");
}

// The file is finished before the session opens it. An open store writes the image back from
// memory, so notes appended behind its back could be lost with the next change.
void OfflineCassetteTest::SetUp() {
    // Zones count from 0 here and from 101 in their labels, so zone 1 is label 102.
    const SampleProgram& sample = sampleOfZone(1);
    imagePath = makeImage("c.zmu", "102", sample.lines, cp1251::toUtf8(sample.name));
    const std::optional<std::string> made = readWholeFile(imagePath);
    ASSERT_TRUE(made.has_value());
    ASSERT_TRUE(replaceFileAtomically(imagePath, *made + kNotesAfterTheListing));
    openSession();
}

void OfflineCassetteTest::TearDown() {
    closeSession();
}

// Builds from the file upwards: store, adapter, controller, session. The fixture shares the store
// with the adapter, so a test can make file writes fail and look at the blocks behind the
// protocol. A failed ASSERT leaves only this function, and session is then still null.
void OfflineCassetteTest::openSession() {
    std::string problem;
    std::optional<ImageFileStore> opened = ImageFileStore::open(imagePath, "zmu", problem);
    ASSERT_TRUE(opened.has_value()) << problem;
    // A read-only image would refuse each write later on, so the reason is shown here.
    ASSERT_FALSE(opened->readOnly()) << opened->readOnlyReason();
    store = std::make_shared<ImageFileStore>(std::move(*opened));
    adapter = std::make_unique<ImageFileAdapter>(store);
    controller = std::make_unique<CassetteController>(*adapter, clock);
    session = &controller->session();
    session->LoadHidLibrary();
    ASSERT_EQ(session->link().FindDevice(), LinkStatus::Ok);
}

// Takes down in the reverse order, as the session belongs to the controller and the controller
// works on the adapter. The store goes last, when the adapter has dropped its share. A second call
// finds empty pointers and does nothing, so a test may close the session before TearDown does.
void OfflineCassetteTest::closeSession() {
    session = nullptr;
    controller.reset();
    adapter.reset();
    store.reset();
}

// The checks are EXPECT because ASSERT cannot be used in a function that returns a value; the path
// comes back even when the tool failed.
std::string OfflineCassetteTest::makeImage(const std::string& name, const std::string& zoneLabel,
                                           const std::vector<std::string>& programLines,
                                           const std::string& zoneNameUtf8) {
    const std::string image = path(name);
    const RunResult made = runTool({"new", image});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    const std::string program = writeFile(name + ".TXT", joinTextLines(programLines));
    const RunResult put = runTool({"put", image, zoneLabel, program, "--name", zoneNameUtf8});
    EXPECT_EQ(put.exitCode, 0) << put.err;
    return image;
}

std::vector<std::string> OfflineCassetteTest::extracted(const std::string& image,
                                                        const std::string& zoneLabel,
                                                        bool allFrames) {
    std::vector<std::string> args{"extract", image, zoneLabel};
    if (allFrames) {
        // The option goes right after the command: extract, --all-frames, image, label.
        args.insert(args.begin() + 1, "--all-frames");
    }
    const RunResult run = runTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return crLfLines(run.out);
}

std::vector<std::string> OfflineCassetteTest::listed(const std::string& image) {
    const RunResult run = runTool({"list", image});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A line counts once its line feed is found; text after the last line feed is left out, and
    // the count below then falls short.
    for (std::size_t end = run.out.find('\n'); end != std::string::npos;
         end = run.out.find('\n', start)) {
        lines.push_back(run.out.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(lines.size(), std::size_t{kZoneCount}) << run.out;
    return lines;
}

// Starts from the file's bytes alone and compares them with the store last, so a damaged file is
// told apart from a mere difference between the two.
void OfflineCassetteTest::expectWholeImageOfTheCassette() {
    const std::string bytes = readWholeFile(imagePath).value_or("");
    const std::optional<CassetteImage> image = CassetteImage::fromFileBytes(bytes);
    ASSERT_TRUE(image.has_value()) << "the file is shorter than an image";

    ASSERT_TRUE(bytes.ends_with(kNotesAfterTheListing)) << "the notes after the listing are lost";
    // The listing has to end exactly where the notes begin, so a longer old listing leaves no
    // remains and a shorter new one no gap.
    const std::size_t notesStart = bytes.size() - kNotesAfterTheListing.size();
    EXPECT_EQ(endOfDataAndListing(bytes), notesStart);
    EXPECT_EQ(bytes.substr(kImageDataBytes, notesStart - kImageDataBytes),
              catalogListing(listingNames(image->names())))
        << "the listing does not name the catalog's names";

    // For c.zmu the prefix is ".c.zmu.tmp-".
    const std::string tempPrefix =
        "." + std::filesystem::path(imagePath).filename().string() + ".tmp-";
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(imagePath).parent_path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(tempPrefix))
            << "left behind: " << entry.path();
    }

    // Every change reached the file: it holds what the cassette behind the adapter holds.
    ASSERT_TRUE(store);
    // In the file the zones lie end to end, while the cassette has blocks between them that the
    // image does not hold; those are not compared.
    for (int zone = 0; zone < kZoneCount; ++zone) {
        EXPECT_EQ(storedBytes(*store, zoneFirstBlock(zone), kZoneBlocks),
                  bytesAt(bytes, std::size_t(zone) * kZoneImageBytes, kZoneImageBytes))
            << "zone " << zone + 101 << " differs between the cassette and the file";
    }
    EXPECT_EQ(storedBytes(*store, kCatalogFirstBlock, kCatalogBlocks),
              bytesAt(bytes, kImageCatalogOffset, kCatalogBytes))
        << "the catalog differs between the cassette and the file";
}

// A plan that is not ready is not committed; its step and status become the result, so a test sees
// where the write stopped. The zone's name is left to finishZoneWrite.
ZoneWriteResult OfflineCassetteTest::writeZone(int zone,
                                               const std::vector<std::string>& programLines) {
    controller->selectZone(zone);
    const ZoneWritePlan plan = controller->planZoneWrite(programLines, text);
    if (!plan.ready()) {
        ZoneWriteResult stopped;
        stopped.step = plan.step;
        stopped.status = plan.status;
        return stopped;
    }
    return controller->commitZoneWrite(plan, text);
}

}  // namespace zmu::test
