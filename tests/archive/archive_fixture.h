// SPDX-License-Identifier: GPL-3.0-or-later
// Zone images, origins and a look at an archive folder's files, for the archive's tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "archive/program_archive.h"

namespace zmu::test {

// A zone image whose bytes follow the seed.
archive::ZoneImage patternZone(unsigned seed);
// The zone image a zone write makes of the program's lines (Windows-1251).
archive::ZoneImage programZone(const std::vector<std::string>& lines);

archive::Origin origin(std::int64_t timeUtc,
                       archive::Direction direction = archive::Direction::ReadFrom,
                       const std::string& pc = "bench-pc");

// The files under folder (paths relative to it, '/'-separated), sorted.
std::vector<std::string> filesUnder(const std::filesystem::path& folder);
// Those of them in the folder's subfolder sub.
std::vector<std::string> filesUnder(const std::filesystem::path& folder, const std::string& sub);

// Every zone of every record, newest first, as "ID-TIME ZONE CONTENT NAME" lines without the
// random part of the ids, to compare two readings.
std::vector<std::string> everyVersion(const archive::ProgramArchive& archive);

}  // namespace zmu::test
