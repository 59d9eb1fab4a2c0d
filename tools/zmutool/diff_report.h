// SPDX-License-Identifier: GPL-3.0-or-later
// What `zmutool diff` prints about two cassettes, for any command that compares one cassette with
// another (two image files, or the cassette in the adapter and an image).
#pragma once

#include <string>

#include "storage/cassette_image.h"
#include "tools/zmutool/io.h"

namespace zmu::tool {

// One line per differing zone, then a unified diff of each changed program's text headed
// FIRSTNAME:ZONE and SECONDNAME:ZONE. Returns diff's exit status: 0 the same (nothing printed),
// 1 different, 2 when standard output cannot be written.
int reportCassetteDiff(const CassetteImage& first, const std::string& firstName,
                       const CassetteImage& second, const std::string& secondName, Io io);

}  // namespace zmu::tool
