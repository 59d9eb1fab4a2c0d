// SPDX-License-Identifier: GPL-3.0-or-later
// Catalog names, zone names from file names and dump file names, on any bytes: names are cut at
// 30 bytes, the catalog area holds nothing else, and a dump file stays in its folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "storage/catalog.h"
#include "storage/zone_name.h"
#include "tools/zmutool/dump_file_name.h"
#include "tools/zmutool/zone_label.h"

namespace {

using zmu::fuzz::check;

// Input: up to 80 names, each a length byte and that many bytes.
zmu::ZoneNames namesFrom(std::string_view input) {
    zmu::ZoneNames names;
    for (std::string& name : names) {
        if (input.empty()) {
            break;
        }
        const std::size_t length =
            std::min<std::size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
        name.assign(input.substr(1, length));
        input.remove_prefix(1 + length);
    }
    return names;
}

void checkCatalog(const zmu::ZoneNames& names) {
    // Exactly the catalog area, so that a write past it is caught.
    std::vector<std::uint8_t> area(zmu::kCatalogAreaBytes, 0xA5);
    zmu::encodeCatalog(names, area.data());
    check(std::all_of(area.begin() + zmu::kCatalogBytes, area.end(),
                      [](std::uint8_t byte) { return byte == 0; }),
          "the 40 bytes after the catalog are zero");
    for (std::size_t zone = 0; zone < names.size(); ++zone) {
        const std::size_t entry = zone * zmu::kCatalogEntryBytes;
        check(area[entry + 30] == 0 && area[entry + 31] == 0, "bytes 30 and 31 of an entry are 0");
    }
    const zmu::ZoneNames read = zmu::decodeCatalog(area.data());
    for (std::size_t zone = 0; zone < names.size(); ++zone) {
        std::string expected = names[zone].substr(0, zmu::kCatalogNameBytes);
        expected = expected.substr(0, expected.find('\0'));
        check(read[zone] == expected, "a name reads back cut at 30 bytes and at a zero byte");
    }
}

void checkNameRules(const std::string& name) {
    const std::string fromFile = zmu::zoneNameFromFileName(name);
    check(fromFile.size() <= name.size() && name.find(fromFile) != std::string::npos,
          "a zone name from a file name is part of it");
    check(fromFile.find_first_of("/\\:") == std::string::npos,
          "a zone name from a file name holds no folder");

    const std::string controls = zmu::controlCharactersIn(name);
    const std::string shown = zmu::escapeControlCharacters(name);
    check(zmu::controlCharactersIn(shown).empty(), "a shown name holds no control character");
    // Windows-1251 leaves byte 0x98 undefined: it is shown escaped like a control character.
    const bool undefinedByte = name.find('\x98') != std::string::npos;
    check((controls.empty() && !undefinedByte) == (shown == name),
          "only a name with control characters or byte 0x98 changes");
}

void checkDumpFileName(int zone, const std::string& name) {
    const std::string file = zmu::tool::dumpFileName(zone, name);
    check(file.starts_with(zmu::tool::labelOfZone(zone)) && file.ends_with(".txt"),
          "a dump file is named after its label and ends with .txt");
    check(file.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos,
          "a dump file name holds no separator and no zero byte");
    const std::filesystem::path folder("programs");
    const std::filesystem::path path = folder / file;
    check(path.parent_path() == folder && path.filename() == file,
          "a dump file stays in its folder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const zmu::ZoneNames names = namesFrom(input);
    checkCatalog(names);
    checkNameRules(std::string(input));
    for (std::size_t zone = 0; zone < names.size(); ++zone) {
        checkNameRules(names[zone]);
        checkDumpFileName(static_cast<int>(zone), names[zone].substr(0, zmu::kCatalogNameBytes));
    }
    return 0;
}
