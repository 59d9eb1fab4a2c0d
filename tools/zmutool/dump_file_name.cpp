// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/zmutool/dump_file_name.h"

#include "storage/plain_file_name.h"
#include "tools/zmutool/zone_label.h"

namespace zmu::tool {

// Joins label and name with an underscore, makes the whole a plain file name, and adds the
// extension last so that it stays as written.
std::string dumpFileName(int zone, std::string_view cp1251Name) {
    std::string name = labelOfZone(zone);
    if (!cp1251Name.empty()) {
        name += "_";
        name += cp1251Name;
    }
    return plainFileName(name) + ".txt";
}

}  // namespace zmu::tool
