// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/demo_cassette.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "codec/cp1251.h"
#include "codec/help_text.h"
#include "codec/program_parser.h"
#include "layout/memory_map.h"
#include "storage/buffers.h"
#include "storage/zone_image.h"

namespace zmu {
namespace {

// Builds cassette contents in an adapter emulator and reads them back. Zone images and the catalog
// are assembled in the transfer area of a Buffers object and copied from there into the emulator's
// blocks, while whole cassette images are copied to and from the blocks directly. A demo cassette
// is made by formatting first, then storing each sample program, then writing the names, since a
// zone's contents and its catalog entry are stored separately.
std::vector<std::string> toCp1251(std::initializer_list<const char*> utf8Lines) {
    std::vector<std::string> lines;
    for (const char* line : utf8Lines) {
        lines.push_back(cp1251::fromUtf8(line));
    }
    return lines;
}

// Copies whatever the transfer area holds, so a zone image must have been assembled in these
// buffers before the call.
void storeZoneImage(AdapterEmulator& adapter, int zone, const Buffers& buffers) {
    const std::uint8_t* bytes = buffers.transferBytes();
    adapter.writeBytes(zoneFirstBlock(zone),
                       std::vector<std::uint8_t>(bytes, bytes + kZoneImageBytes));
}

std::vector<SampleProgram> makeSamples() {
    std::vector<SampleProgram> samples;
    samples.push_back({0, cp1251::fromUtf8("ПРИМЕР 12357"), helpTextExampleProgram()});
    samples.push_back({1, cp1251::fromUtf8("ВТУЛКА 40"),
                       toCp1251({"%40", " N0     T1(Резец проходной", " N1     S800", " N2     M3",
                                 " N3     #X4200", " N4     #Z200", " N5     Z-3500* F20",
                                 " N7     #X5000", " N8     #Z200", " N9     M5", " N10    M30"})});
    samples.push_back({2, cp1251::fromUtf8("ФЛАНЕЦ 3"),
                       toCp1251({"%300", " N0     T2(Резец подрезной", " N1     S630", " N2     M4",
                                 " N3     #X6000", " N4     #Z0", " N5     X2000* F15",
                                 " N7     \"Z-500", " N8     #X6500", " N9     M30"})});
    // Zone 11 leaves a gap after zones 0 to 2, so the demo cassette also has empty zones between
    // programs.
    samples.push_back(
        {11, "VAL12",
         toCp1251({"%12", " N0     T3", " N1     S1000", " N2     M3",
                   " N3     G77* X3100* Z-11000* F35* P100", " N8     >Z1306", " N9     M30"})});
    return samples;
}

}  // namespace

const std::vector<SampleProgram>& samplePrograms() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<SampleProgram> samples = makeSamples();
    return samples;
}

void formatCassette(AdapterEmulator& adapter) {
    const auto buffers = std::make_unique<Buffers>();
    // One empty image is assembled before the loop and stored unchanged in each zone.
    assembleEmptyZoneImage(*buffers);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        storeZoneImage(adapter, zone, *buffers);
    }
    writeCatalogToCassette(adapter, ZoneNames{});
}

void writeProgramToZone(AdapterEmulator& adapter, int zone, const std::vector<std::string>& lines) {
    const auto buffers = std::make_unique<Buffers>();
    std::vector<std::string> errorLines;
    // Parsing comes before anything is stored: when it fails, the exception leaves the zone's
    // blocks as they were. On success the parse results in the same buffers are what
    // assembleZoneImage works from.
    if (!parseProgramText(lines, buffers->parse(), errorLines)) {
        throw std::invalid_argument("sample program does not parse: " +
                                    (errorLines.empty() ? std::string() : errorLines.front()));
    }
    assembleZoneImage(*buffers);
    // The catalog is not touched here; the caller has to write the zone's name itself.
    storeZoneImage(adapter, zone, *buffers);
}

void writeCatalogToCassette(AdapterEmulator& adapter, const ZoneNames& names) {
    const auto buffers = std::make_unique<Buffers>();
    encodeCatalog(names, buffers->transferBytes());
    const std::uint8_t* bytes = buffers->transferBytes();
    adapter.writeBytes(kCatalogFirstBlock, std::vector<std::uint8_t>(bytes, bytes + kCatalogBytes));
}

ZoneNames readCatalogFromCassette(const AdapterEmulator& adapter) {
    const auto buffers = std::make_unique<Buffers>();
    const std::vector<std::uint8_t> bytes = adapter.readBytes(kCatalogFirstBlock, kCatalogBlocks);
    // The catalog is decoded from the transfer area, which must have room for all kCatalogBlocks
    // blocks read.
    std::copy(bytes.begin(), bytes.end(), buffers->transferBytes());
    return decodeCatalog(buffers->transferBytes());
}

void loadDemoCassette(AdapterEmulator& adapter) {
    // Formatting empties the zones that have no sample; their names stay empty as well, because
    // names starts out blank and is written whole at the end.
    formatCassette(adapter);
    ZoneNames names;
    for (const SampleProgram& sample : samplePrograms()) {
        writeProgramToZone(adapter, sample.zone, sample.lines);
        names[sample.zone] = sample.name;
    }
    writeCatalogToCassette(adapter, names);
}

void loadCassetteImage(AdapterEmulator& adapter, const CassetteImage& image) {
    for (int zone = 0; zone < kZoneCount; ++zone) {
        // The zone's data is taken as raw bytes in memory order and is neither parsed nor checked,
        // so a damaged zone reaches the cassette as it is.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.zone(zone).data());
        adapter.writeBytes(zoneFirstBlock(zone),
                           std::vector<std::uint8_t>(bytes, bytes + kZoneImageBytes));
    }
    const auto catalog = image.catalogArea();
    // The image's catalog area is longer than the catalog; only its first kCatalogBytes have a
    // place on the cassette.
    adapter.writeBytes(kCatalogFirstBlock,
                       std::vector<std::uint8_t>(catalog.begin(), catalog.begin() + kCatalogBytes));
}

CassetteImage cassetteImageOf(const AdapterEmulator& adapter) {
    std::string bytes;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const std::vector<std::uint8_t> zoneBytes =
            adapter.readBytes(zoneFirstBlock(zone), kZoneBlocks);
        bytes.append(zoneBytes.begin(), zoneBytes.end());
    }
    const std::vector<std::uint8_t> catalog = adapter.readBytes(kCatalogFirstBlock, kCatalogBlocks);
    bytes.append(catalog.begin(), catalog.end());
    // Zeros fill the rest of the catalog area, which the cassette does not hold, to give the
    // string the full length of an image.
    bytes.append(kCatalogAreaBytes - kCatalogBytes, '\0');
    // The result is dereferenced unchecked, which relies on this layout being accepted: zones in
    // order, the catalog, then the padding.
    return *CassetteImage::fromFileBytes(bytes);
}

}  // namespace zmu
