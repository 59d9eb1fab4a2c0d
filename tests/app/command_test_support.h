// Small helpers for the command tests: files in a temporary folder, the cassette's bytes as the
// emulator holds them, and the text area as lines.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/adapter_emulator.h"

namespace zmu {
class TForm1;
}

namespace zmu::test {

// The operator's mouse on the zone list: a click, or a double click, on a row (1..80).
void clickRow(TForm1& window, int row);
void doubleClickRow(TForm1& window, int row);

std::optional<std::string> readFileBytes(const QString& path);
void writeFileBytes(const QString& path, const std::string& bytes);

// Bytes that differ from block to block and from seed to seed.
std::vector<std::uint8_t> patternBytes(std::size_t count, unsigned seed);

// A cassette whose 80 zone images and catalog blocks all hold distinct bytes (names included: the
// catalog is whatever the pattern makes of it).
void fillCassetteWithPattern(AdapterEmulator& adapter, unsigned seed);

// The 16 blocks of a zone and the 10 catalog blocks, as the cassette holds them.
std::vector<std::uint8_t> zoneBytes(const AdapterEmulator& adapter, int zone);
std::vector<std::uint16_t> zoneWords(const AdapterEmulator& adapter, int zone);
std::vector<std::uint8_t> catalogBytes(const AdapterEmulator& adapter);

// The blocks that fetch commands (4) asked for, in order.
std::vector<int> fetchedBlocks(const AdapterEmulator& adapter);

// Lines of UTF-8 text as the Windows-1251 lines the text area holds.
std::vector<std::string> cpLines(const std::vector<const char*>& utf8Lines);

}  // namespace zmu::test
