// SPDX-License-Identifier: GPL-3.0-or-later
// The cassette's bytes as the adapter emulator holds them, and patterns to fill it with, for tests
// of every layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/adapter_emulator.h"

namespace zmu::test {

// Bytes that differ from block to block and from seed to seed.
std::vector<std::uint8_t> patternBytes(std::size_t count, unsigned seed);

// The pattern as a string of bytes.
std::string bytesOfPattern(std::size_t count, unsigned seed);

// An image file's zones and catalog area (no listing) filled with the pattern, but for the 40
// bytes that end the catalog area, zero in every image.
std::string patternImageData(unsigned seed);

// A cassette whose 80 zone images and catalog blocks all hold distinct bytes (names included: the
// catalog is whatever the pattern makes of it).
void fillCassetteWithPattern(AdapterEmulator& adapter, unsigned seed);

// Gives words 2002..2010 and 2024..2047 of the zone, which a zone write keeps, values of the
// pattern of seed (through the zone's last block); returns the zone's words.
std::vector<std::uint16_t> markKeptWords(AdapterEmulator& adapter, int zone, unsigned seed);

// The 16 blocks of a zone and the 10 catalog blocks, as the cassette holds them.
std::vector<std::uint8_t> zoneBytes(const AdapterEmulator& adapter, int zone);
std::vector<std::uint16_t> zoneWords(const AdapterEmulator& adapter, int zone);
std::vector<std::uint8_t> catalogBytes(const AdapterEmulator& adapter);
// The cassette as an image file holds it: every zone, the catalog and the zero bytes after it (no
// listing).
std::string cassetteImageBytes(const AdapterEmulator& adapter);

// The blocks that fetch commands (4) asked for, in order.
std::vector<int> fetchedBlocks(const AdapterEmulator& adapter);

// Windows-1251 bytes from a UTF-8 literal, one string and a list of lines.
std::string cp(const char* utf8);
std::vector<std::string> cpLines(const std::vector<const char*>& utf8Lines);

}  // namespace zmu::test
