// Reading and writing the files that zmutool's commands name, with one error line per failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/cassette_image.h"
#include "tools/zmutool/io.h"

namespace zmu::tool {

// The file's bytes, or nullopt after an error line naming it.
std::optional<std::string> readInputFile(const std::string& path, Io io);

// A cassette image read as a restore reads it; nullopt after an error line naming the file when it
// cannot be read or is too short to be an image. fileBytes receives the whole file when given.
std::optional<CassetteImage> readImageFile(const std::string& path, Io io,
                                           std::string* fileBytes = nullptr);

// Replaces or creates path with bytes so that an interrupted run leaves the old file whole; a
// symbolic link is followed, so the file it points to is replaced. False after an error line.
bool writeOutputFile(const std::string& path, std::string_view bytes, Io io);

// Whether two paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace zmu::tool
