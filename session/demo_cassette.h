// SPDX-License-Identifier: GPL-3.0-or-later
// A sample cassette for the demo program and the window's tests, written straight into the adapter
// emulator's blocks (no transfer, no window).
#pragma once

#include <string>
#include <vector>

#include "link/adapter_emulator.h"
#include "storage/cassette_image.h"
#include "storage/catalog.h"

namespace zmu {

struct SampleProgram {
    int zone;
    std::string name;                // Windows-1251
    std::vector<std::string> lines;  // program text, Windows-1251, one string a line
};

// The programs the demo cassette holds; the first one is the example of the help text.
const std::vector<SampleProgram>& samplePrograms();

// Every zone the empty image, every catalog entry empty.
void formatCassette(AdapterEmulator& adapter);

// Parses the lines and stores the zone image in zone's blocks; throws std::invalid_argument when
// the text does not parse (a sample must be valid program text).
void writeProgramToZone(AdapterEmulator& adapter, int zone, const std::vector<std::string>& lines);

void writeCatalogToCassette(AdapterEmulator& adapter, const ZoneNames& names);
ZoneNames readCatalogFromCassette(const AdapterEmulator& adapter);

// A formatted cassette holding the sample programs and their names.
void loadDemoCassette(AdapterEmulator& adapter);

// The whole cassette from an image: every zone and the catalog.
void loadCassetteImage(AdapterEmulator& adapter, const CassetteImage& image);
// The whole cassette as an image (its listing empty).
CassetteImage cassetteImageOf(const AdapterEmulator& adapter);

}  // namespace zmu
