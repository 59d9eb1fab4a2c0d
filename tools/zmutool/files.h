// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the files that zmutool's commands name, with one error line per failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/image_file_reader.h"
#include "tools/zmutool/io.h"

namespace zmu::tool {

// Every path below may be "-": standard input where a file is read, standard output where one is
// written. Each error line says the system's reason where the system gave one.
bool isStandardStream(const std::string& path);
// How a message names what it read from: the path, or "standard input" for "-".
std::string inputName(const std::string& path);

// A program text file's bytes, or nullopt after an error line naming it: missing, a folder, larger
// than the most a program text file may hold, or holding a byte that program text never holds.
std::optional<std::string> readProgramFile(const std::string& path, Io io);

// A cassette image file read and checked as the window reads one; nullopt after an error line
// naming the file and what the window would say of it.
std::optional<ImageFileRead> readImageFile(const std::string& path, Io io);

// The same for a command that reads zone by zone (list, extract, dump): a partial backup is read
// too, its zones in image (the others all zero words, no names) and zonesHeld fewer than 80, after
// a warning that names the zones it lacks.
std::optional<ImageFileRead> readImageZones(const std::string& path, Io io);

// Writes bytes to path. A regular file (or a new one) is replaced whole, so an interrupted run
// leaves the old file as it was; a symbolic link is followed, so the file it points to is
// replaced. A FIFO or a character device (a terminal, /dev/null) is written to directly, never
// replaced by a file. A folder, a block device or a socket is refused. False after an error line.
bool writeOutputFile(const std::string& path, std::string_view bytes, Io io);

// Writes bytes as a plain file at path, a new one or one replaced whole, for a file that the
// command names itself inside a folder the user gave. Whatever else stands at path is refused and
// left as it is: a symbolic link (whose target may lie outside the folder), a FIFO (which would
// block), a device. False after an error line.
bool writePlainFileInFolder(const std::string& path, std::string_view bytes, Io io);

// Whether two paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace zmu::tool
