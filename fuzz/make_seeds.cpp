// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets, made from the help text's example program and the
// demo cassette's programs and names. Usage: make_seeds FOLDER (one subfolder per target).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "codec/cp1251.h"
#include "codec/help_text.h"
#include "codec/program_parser.h"
#include "session/demo_cassette.h"
#include "storage/buffers.h"
#include "storage/cassette_image.h"
#include "storage/image_listing.h"
#include "storage/text_file.h"
#include "storage/zone_image.h"

namespace {

namespace fs = std::filesystem;

void writeSeed(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// The zone image that a zone write of the lines stores.
std::string zoneImageOf(const std::vector<std::string>& lines) {
    const auto buffers = std::make_unique<zmu::Buffers>();
    std::vector<std::string> errors;
    if (!zmu::parseProgramText(lines, buffers->parse(), errors)) {
        throw std::runtime_error("a sample program does not parse");
    }
    zmu::assembleZoneImage(*buffers);
    return std::string(reinterpret_cast<const char*>(buffers->transferBytes()),
                       zmu::kZoneImageBytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const fs::path root(argv[1]);
    const auto& samples = zmu::samplePrograms();

    writeSeed(root / "parser", "help_example.txt",
              zmu::joinTextLines(zmu::helpTextExampleProgram()));
    writeSeed(root / "cp1251", "help_text.txt", zmu::helpText());
    writeSeed(root / "cp1251", "help_text_utf8.txt", zmu::cp1251::toUtf8(zmu::helpText()));

    zmu::CassetteImage demo = zmu::CassetteImage::formatted();
    zmu::ZoneNames names;
    std::string nameRecords;
    for (const zmu::SampleProgram& sample : samples) {
        const std::string label = std::to_string(101 + sample.zone);
        writeSeed(root / "parser", label + ".txt", zmu::joinTextLines(sample.lines));

        const std::string image = zoneImageOf(sample.lines);
        std::copy(image.begin(), image.end(),
                  reinterpret_cast<char*>(demo.zone(sample.zone).data()));
        // Decoder input: frame count 1000 and slot 0, then the zone's words.
        writeSeed(root / "decoder", label + ".bin", std::string("\xE8\x03\x00", 3) + image);

        names[static_cast<std::size_t>(sample.zone)] = sample.name;
        nameRecords += static_cast<char>(sample.name.size());
        nameRecords += sample.name;
    }
    demo.setNames(names);
    writeSeed(root / "names", "demo_names.bin", nameRecords);

    // Image input: zone 101's image, then the file from the catalog area on.
    const std::string file = demo.fileBytes(zmu::listingNames(names));
    const std::string zone101(reinterpret_cast<const char*>(demo.zone(0).data()),
                              zmu::kZoneImageBytes);
    writeSeed(root / "image", "demo.bin", zone101 + file.substr(zmu::kImageCatalogOffset));
    writeSeed(root / "image", "demo_with_notes.bin",
              zone101 + file.substr(zmu::kImageCatalogOffset) + "\r\nNotes: tool 3 worn\r\n");
    return 0;
}
