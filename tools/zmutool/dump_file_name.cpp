#include "tools/zmutool/dump_file_name.h"

#include "codec/cp1251.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

namespace {

bool isSafeByte(unsigned char byte) {
    const bool asciiLetterOrDigit = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                                    (byte >= 'a' && byte <= 'z');
    const bool cyrillicLetter = byte >= 0xC0 || byte == 0xA8 || byte == 0xB8;  // А..я, Ё, ё
    return asciiLetterOrDigit || cyrillicLetter || byte == '-' || byte == '_' || byte == '.';
}

}  // namespace

std::string dumpFileName(int zone, std::string_view cp1251Name) {
    std::string safe;
    for (const char c : cp1251Name) {
        safe += isSafeByte(static_cast<unsigned char>(c)) ? c : '_';
    }
    std::string name = labelOfZone(zone);
    if (!safe.empty()) {
        name += "_" + cp1251::toUtf8(safe);
    }
    return name + ".txt";
}

}  // namespace zmu::tool
