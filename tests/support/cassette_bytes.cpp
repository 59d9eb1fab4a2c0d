// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/cassette_bytes.h"

#include "codec/cp1251.h"
#include "layout/memory_map.h"
#include "storage/image_file.h"

namespace zmu::test {

// Makes repeatable test bytes, puts them on an emulated cassette or into an image, and reads the
// cassette back as blocks, words or a whole image. One generator feeds all the patterns, so a test
// can rebuild the expected bytes from the count and seed alone. Reading goes through zoneBytes and
// catalogBytes, on which the word and image forms are built. The last helpers list fetched blocks
// from the command log and convert expected text to Windows-1251.
std::vector<std::uint8_t> patternBytes(std::size_t count, unsigned seed) {
    std::vector<std::uint8_t> bytes(count);
    // The odd multiplier gives different seeds different starting states; seed 0 leaves the
    // constant itself, since a xorshift state of zero would stay zero.
    std::uint32_t state = 2463534242u ^ (seed * 2654435761u);
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 7);
    }
    return bytes;
}

std::string bytesOfPattern(std::size_t count, unsigned seed) {
    const std::vector<std::uint8_t> pattern = patternBytes(count, seed);
    return std::string(pattern.begin(), pattern.end());
}

std::string patternImageData(unsigned seed) {
    std::string data = bytesOfPattern(kImageDataBytes, seed);
    const std::size_t catalogEnd = kImageCatalogOffset + kCatalogBytes;
    // Replaces the tail by as many zeros as it removes, so the size stays kImageDataBytes.
    data.replace(catalogEnd, kImageDataBytes - catalogEnd, kImageDataBytes - catalogEnd, '\0');
    return data;
}

void fillCassetteWithPattern(AdapterEmulator& adapter, unsigned seed) {
    adapter.writeBytes(
        0, patternBytes(std::size_t{kCatalogFirstBlock + kCatalogBlocks} * kBlockBytes, seed));
}

// Reads the last block, changes only the marked words and writes it back, so words 2011 to 2023
// and the block's earlier words keep their values.
std::vector<std::uint16_t> markKeptWords(AdapterEmulator& adapter, int zone, unsigned seed) {
    const auto lastBlock = static_cast<std::uint16_t>(zoneFirstBlock(zone) + kZoneBlocks - 1);
    AdapterEmulator::Block block = adapter.readBlock(lastBlock);
    const std::vector<std::uint8_t> marks = patternBytes(block.size(), seed);
    // With 16 blocks of 256 bytes this is word 1920, so word 2002 lies at bytes 164 and 165 of the
    // last block.
    const int firstWordOfBlock = (kZoneBlocks - 1) * kBlockBytes / 2;
    for (int word = 2002; word < 2048; ++word) {
        if (word <= 2010 || word >= 2024) {
            const int byte = 2 * (word - firstWordOfBlock);
            block[byte] = marks[byte];
            block[byte + 1] = marks[byte + 1];
        }
    }
    adapter.writeBlock(lastBlock, block);
    // Read after the write, so the result already holds the marks and can serve as the expected
    // words.
    return zoneWords(adapter, zone);
}

std::vector<std::uint8_t> zoneBytes(const AdapterEmulator& adapter, int zone) {
    return adapter.readBytes(zoneFirstBlock(zone), kZoneBlocks);
}

std::vector<std::uint16_t> zoneWords(const AdapterEmulator& adapter, int zone) {
    const std::vector<std::uint8_t> bytes = zoneBytes(adapter, zone);
    std::vector<std::uint16_t> words(bytes.size() / 2);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The low byte comes first: bytes 0x34, 0x12 give the word 0x1234.
        words[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return words;
}

std::vector<std::uint8_t> catalogBytes(const AdapterEmulator& adapter) {
    return adapter.readBytes(kCatalogFirstBlock, kCatalogBlocks);
}

std::string cassetteImageBytes(const AdapterEmulator& adapter) {
    std::string image;
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const std::vector<std::uint8_t> bytes = zoneBytes(adapter, zone);
        image.append(bytes.begin(), bytes.end());
    }
    const std::vector<std::uint8_t> catalog = catalogBytes(adapter);
    image.append(catalog.begin(), catalog.end());
    // Pads the catalog to the full size of its area, without which the image would be 40 bytes
    // short.
    image.append(kCatalogAreaBytes - kCatalogBytes, '\0');
    return image;
}

std::vector<int> fetchedBlocks(const AdapterEmulator& adapter) {
    std::vector<int> blocks;
    // A block fetched twice appears twice, so repeated reads show in the result.
    for (const auto& [command, parameter] : adapter.sentCommands()) {
        if (command == 4) {
            blocks.push_back(parameter);
        }
    }
    return blocks;
}

std::string cp(const char* utf8) {
    return cp1251::fromUtf8(utf8);
}

std::vector<std::string> cpLines(const std::vector<const char*>& utf8Lines) {
    std::vector<std::string> lines;
    for (const char* line : utf8Lines) {
        lines.push_back(cp1251::fromUtf8(line));
    }
    return lines;
}

}  // namespace zmu::test
